/*
 * Converts old-style line breaks in text to "\n".
 */
#include "common/line_breaks.h"

namespace folivane {

QString WithNewlines(const QString &text)
{
    QString out = text;
    // Pairs go first, so "\r\n" becomes one newline rather than two.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

} // namespace folivane
