#include "app/cursor_file.h"

#include "common/failure.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPixmap>
#include <QtEndian>

namespace folivane {

namespace {

[[noreturn]] void NotACursor(const QString &path)
{
    throw Failure(QStringLiteral("Invalid picture: %1 is not a cursor file.").arg(path), 481);
}

quint16 Read16(const QByteArray &bytes, int offset) { return qFromLittleEndian<quint16>(bytes.constData() + offset); }

} // namespace

QCursor LoadCursorFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("File not found: %1").arg(path), 53);
    QByteArray bytes = file.readAll();
    // Header: reserved 0, type 2 (cursor), image count; then 16-byte entries whose fields 4 and
    // 6 hold the hot spot of each image.
    if (bytes.size() < 22 || Read16(bytes, 0) != 0 || Read16(bytes, 2) != 2 || Read16(bytes, 4) == 0)
        NotACursor(path);
    const int hotX = Read16(bytes, 6 + 4);
    const int hotY = Read16(bytes, 6 + 6);

    // Cursor and icon files share their picture format: read the first picture as an icon.
    bytes[2] = 1;
    for (int i = 0, n = Read16(bytes, 4); i < n && 6 + 16 * i + 16 <= bytes.size(); ++i) {
        const int entry = 6 + 16 * i;
        bytes[entry + 4] = 1; // planes
        bytes[entry + 5] = 0;
        bytes[entry + 6] = 0; // bit count: taken from the picture itself
        bytes[entry + 7] = 0;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    const QImage image = reader.read();
    if (image.isNull())
        NotACursor(path);
    return QCursor(QPixmap::fromImage(image), qBound(0, hotX, image.width() - 1), qBound(0, hotY, image.height() - 1));
}

} // namespace folivane
