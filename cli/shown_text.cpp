#include "cli/shown_text.h"

namespace folivane {

namespace {

QString Escaped(const QString &text, bool keepLayout)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const bool layout = c == u'\n' || c == u'\t';
        if (c.category() != QChar::Other_Control || (keepLayout && layout))
            out += c;
        else
            out += QStringLiteral("\\x") + QString::number(c.unicode(), 16).rightJustified(2, u'0').toUpper();
    }
    return out;
}

} // namespace

QString WithoutControls(const QString &text) { return Escaped(text, true); }

QString ShownName(const QString &name) { return Escaped(name, false); }

} // namespace folivane
