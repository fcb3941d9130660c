#pragma once

#include <QByteArray>
#include <QString>

namespace folivane {

// True when the bytes of a file name or path come back unchanged through the file-name text
// encoding, so the text names that very file. Names that are not valid UTF-8 do not.
bool HasTextName(const QByteArray &native);

// A file name or path for a message: what decodes is shown as text, every byte that does not
// as \xNN (two upper-case hex digits).
QString EscapedName(const QByteArray &native);

} // namespace folivane
