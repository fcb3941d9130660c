// Draws the program's own pictures at build time: the hand pointer "HAND-M.CUR", the window
// icon with four sizes in one .ico file, and the same icon as PNG files for the desktop menu.
//
//   make_artwork <cursor output folder> <icon output folder>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>

#include <cstdio>
#include <vector>

namespace {

// One picture of an icon or cursor file; the hot spot is written only for cursors, where it takes
// the place of the planes and bit count in the directory entry.
struct Entry {
    QImage image;
    int hotX = 0;
    int hotY = 0;
};

// Appends v as two little-endian bytes, the byte order in which this tool writes every header
// field.
void Put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void Put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// One image as the icon format stores it: a bottom-up 32-bit DIB of double height, followed by
// the 1-bit transparency mask.
QByteArray Dib(const QImage &source)
{
    // Non-premultiplied ARGB32 lets each pixel be read as one QRgb whose colour is not scaled by
    // its alpha.
    const QImage img = source.convertToFormat(QImage::Format_ARGB32);
    const int w = img.width();
    const int h = img.height();
    // Each mask row is padded to a multiple of 32 bits: a 20-pixel-wide image needs (20 + 31) / 32
    // * 4 = 4 bytes per row.
    const int maskStride = ((w + 31) / 32) * 4;
    QByteArray out;
    // 40 is the size of the BITMAPINFOHEADER; then come the width, the doubled height (colour part
    // plus mask), one plane, 32 bits per pixel and no compression.
    Put32(out, 40);
    Put32(out, static_cast<quint32>(w));
    Put32(out, static_cast<quint32>(2 * h));
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, 0);
    // Size of the pixel data: for 32 x 32 it is 32 * 32 * 4 + 4 * 32 = 4224 bytes.
    Put32(out, static_cast<quint32>(w * h * 4 + maskStride * h));
    // Resolution and palette counts stay zero, since a 32-bit image has no palette.
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    // Colour rows go from the bottom up, each pixel as blue, green, red and alpha bytes.
    for (int y = h - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            out.append(static_cast<char>(qBlue(line[x])));
            out.append(static_cast<char>(qGreen(line[x])));
            out.append(static_cast<char>(qRed(line[x])));
            out.append(static_cast<char>(qAlpha(line[x])));
        }
    }
    // The mask follows, also bottom up: a set bit marks a pixel with alpha below 128, most
    // significant bit first, so pixel x = 10 sets bit 0x20 of byte 1.
    for (int y = h - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        QByteArray row(maskStride, '\0');
        for (int x = 0; x < w; ++x)
            if (qAlpha(line[x]) < 128)
                row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        out.append(row);
    }
    return out;
}

// type 1: icon, type 2: cursor (the entry's planes and bit count hold the hot spot).
QByteArray IconFile(const std::vector<Entry> &entries, quint16 type)
{
    QByteArray header;
    QByteArray data;
    Put16(header, 0);
    Put16(header, type);
    Put16(header, static_cast<quint16>(entries.size()));
    // The 6-byte header and one 16-byte directory entry per picture come before all pictures, so
    // the first picture starts past them, e.g. at 6 + 16 * 4 = 70 for four icon sizes.
    quint32 offset = 6 + 16 * static_cast<quint32>(entries.size());
    for (const Entry &e : entries) {
        const QByteArray dib = Dib(e.image);
        // The entry has one byte for each dimension, so 256 pixels or more are written as 0; the
        // 256-pixel icon gets 0 here.
        header.append(static_cast<char>(e.image.width() >= 256 ? 0 : e.image.width()));
        header.append(static_cast<char>(e.image.height() >= 256 ? 0 : e.image.height()));
        // Colour count and reserved byte, both zero.
        header.append('\0');
        header.append('\0');
        // For icons these two fields hold 1 plane and 32 bits per pixel.
        Put16(header, type == 2 ? static_cast<quint16>(e.hotX) : 1);
        Put16(header, type == 2 ? static_cast<quint16>(e.hotY) : 32);
        Put32(header, static_cast<quint32>(dib.size()));
        Put32(header, offset);
        // Pictures are appended in entry order, so each offset is the previous one plus the
        // previous picture's size.
        offset += static_cast<quint32>(dib.size());
        data.append(dib);
    }
    return header + data;
}

// A pointing hand in a 32 x 32 grid, drawn four times larger and scaled down for smooth edges.
QImage Hand()
{
    // Drawing at 128 x 128 with coordinates in the 32-unit grid, then scaling down smoothly, gives
    // softer edges than drawing at 32 pixels.
    const int scale = 4;
    QImage big(32 * scale, 32 * scale, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::transparent);
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);

    QPainterPath hand;
    auto finger = [&](qreal x, qreal y, qreal w, qreal h) {
        QPainterPath f;
        f.addRoundedRect(QRectF(x, y, w, h), w / 2, w / 2);
        // Each part is united into one outline, so overlapping parts draw no inner edges.
        hand = hand.united(f);
    };
    finger(9.5, 1.0, 4.5, 16.0);   // index, pointing up
    finger(14.0, 10.0, 4.0, 8.0);  // middle
    finger(18.0, 11.0, 4.0, 8.0);  // ring
    finger(22.0, 12.5, 3.5, 7.0);  // little
    QPainterPath palm;
    palm.addRoundedRect(QRectF(9.5, 14.0, 16.0, 12.5), 4.0, 4.0);
    hand = hand.united(palm);
    QPainterPath thumb;
    thumb.addRoundedRect(QRectF(-2.0, -2.25, 11.0, 4.5), 2.25, 2.25);
    // The thumb is built around the origin, so it turns 40 degrees about its own centre before it
    // is moved to (7, 17.5).
    hand = hand.united(QTransform().translate(7.0, 17.5).rotate(40.0).map(thumb));
    QPainterPath cuff;
    cuff.addRect(QRectF(11.5, 25.5, 12.0, 5.0));
    hand = hand.united(cuff);

    p.setPen(QPen(Qt::black, 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    // simplified() merges the united parts into a single outline before it is stroked and filled.
    p.drawPath(hand.simplified());
    p.setPen(QPen(Qt::black, 0.9, Qt::SolidLine, Qt::RoundCap));
    // These lines, drawn over the fill, mark where the fingers meet and the top of the cuff.
    p.drawLine(QPointF(14.0, 11.5), QPointF(14.0, 17.0));
    p.drawLine(QPointF(18.0, 12.5), QPointF(18.0, 18.0));
    p.drawLine(QPointF(22.0, 14.0), QPointF(22.0, 18.5));
    p.drawLine(QPointF(11.5, 25.5), QPointF(23.5, 25.5));
    p.end();
    // Dib reads straight ARGB32 pixels, hence the conversion back.
    return big.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
}

// A sheet of paper with a turned corner and a green leaf on it: a page becoming a picture.
QImage Icon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything is drawn in a 256 x 256 design space scaled to the requested size.
    p.scale(size / 256.0, size / 256.0);

    // Strokes are thicker in design units at small sizes so outlines stay visible: 14 units at 16
    // pixels is 14 * 16 / 256 = 0.875 pixel, and 6 units at 48 pixels is 1.125.
    const qreal line = size <= 16 ? 14.0 : size <= 32 ? 9.0 : 6.0;
    QPainterPath sheet;
    sheet.moveTo(40, 12);
    sheet.lineTo(170, 12);
    sheet.lineTo(220, 62);
    sheet.lineTo(220, 244);
    sheet.lineTo(40, 244);
    sheet.closeSubpath();
    p.setPen(QPen(QColor(0x44, 0x4c, 0x56), line, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(QColor(0xfb, 0xfb, 0xf7));
    p.drawPath(sheet);

    QPainterPath corner;
    corner.moveTo(170, 12);
    corner.lineTo(170, 62);
    corner.lineTo(220, 62);
    corner.closeSubpath();
    p.setBrush(QColor(0xd8, 0xdc, 0xe0));
    p.drawPath(corner);

    // The text lines on the sheet are drawn only from 48 pixels up; the first of the three is
    // shorter.
    if (size >= 48) {
        p.setPen(QPen(QColor(0xb4, 0xbb, 0xc4), 8, Qt::SolidLine, Qt::RoundCap));
        for (int y : {52, 76, 100})
            p.drawLine(QPointF(66, y), QPointF(y == 52 ? 146 : 194, y));
    }

    QPainterPath leaf;
    leaf.moveTo(78, 222);
    leaf.cubicTo(60, 150, 110, 110, 196, 112);
    // The second curve returns to the starting point, closing the leaf.
    leaf.cubicTo(200, 190, 150, 230, 78, 222);
    p.setPen(QPen(QColor(0x1f, 0x6b, 0x2e), line));
    p.setBrush(QColor(0x3d, 0xa8, 0x4f));
    p.drawPath(leaf);
    p.setPen(QPen(QColor(0x1f, 0x6b, 0x2e), line * 0.8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath vein;
    vein.moveTo(70, 236);
    vein.quadTo(120, 170, 188, 120);
    p.drawPath(vein);
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

// Reports a failed open or a short write on standard error and returns false.
bool Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "make_artwork: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets QGuiApplication start during a build without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Wrong usage gives status 2, distinct from the status 1 of a failed write.
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_artwork <cursor folder> <icon folder>\n");
        return 2;
    }
    const QString cursorDir = QString::fromLocal8Bit(argv[1]);
    const QString iconDir = QString::fromLocal8Bit(argv[2]);
    // mkpath creates the folders with any missing parents.
    QDir().mkpath(cursorDir);
    QDir().mkpath(iconDir);

    // The hot spot (11, 1) lies at the top of the index finger, which spans x 9.5 to 14 from y 1.
    bool ok = Write(cursorDir + QStringLiteral("/HAND-M.CUR"), IconFile({{Hand(), 11, 1}}, 2));

    std::vector<Entry> sizes;
    for (int size : {16, 32, 48, 256}) {
        const QImage image = Icon(size);
        sizes.push_back({image, 0, 0});
        // save() runs before the && so every file is still tried after a failure; ok stays false
        // once any step fails.
        ok = image.save(iconDir + QStringLiteral("/folivane-%1.png").arg(size)) && ok;
    }
    ok = Write(iconDir + QStringLiteral("/folivane.ico"), IconFile(sizes, 1)) && ok;
    // Status 1 when any of the six files could not be written.
    return ok ? 0 : 1;
}
