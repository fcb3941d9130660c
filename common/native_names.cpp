#include "common/native_names.h"

#include <QFile>

namespace folivane {

namespace {

// Bytes in the UTF-8 sequence that this lead byte starts; 1 for a byte that starts none.
int SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

} // namespace

bool HasTextName(const QByteArray &native)
{
    return QFile::encodeName(QFile::decodeName(native)) == native;
}

QString EscapedName(const QByteArray &native)
{
    QString out;
    for (qsizetype i = 0; i < native.size();) {
        const QByteArray piece = native.mid(i, SequenceLength(static_cast<unsigned char>(native[i])));
        if (HasTextName(piece)) {
            out += QFile::decodeName(piece);
            i += piece.size();
        } else {
            out += QStringLiteral("\\x") + QString::number(static_cast<unsigned char>(native[i]), 16).rightJustified(2, u'0').toUpper();
            ++i;
        }
    }
    return out;
}

} // namespace folivane
