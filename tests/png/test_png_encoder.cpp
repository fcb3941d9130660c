/*
 * Tests EncodePng, which writes a QImage to a FILE stream and returns a problem text that is empty
 * on success. Each picture is made in code, or loaded from the test data, then encoded to memory
 * and read back twice: by libpng, which checks chunk CRCs and the zlib checksum, and by Qt. The
 * tests compare the pixels read back, the order of the chunks, the colour type (gray when every
 * pixel is gray), and the filter chosen for each row, which is worked out again here from the
 * format's definition. They also check the resolution and sRGB chunks, the refusal of unsupported
 * images and the report of a failed stream.
 */
#include "png/png_encoder.h"
#include "png_read.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <libdeflate.h>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace folivane;
using namespace pngtest;

namespace {

QByteArray EncodeToMemory(const QImage &image, QString *problem)
{
    char *data = nullptr;
    std::size_t size = 0;
    // open_memstream gives a stream that writes into a growing memory buffer, so nothing touches
    // the disk.
    FILE *out = ::open_memstream(&data, &size);
    if (!out)
        qFatal("open_memstream failed");
    *problem = EncodePng(out, image);
    // data and size are updated when the stream is flushed or closed, so the stream must be closed
    // before they are read.
    std::fclose(out);
    QByteArray bytes(data, qsizetype(size));
    // The buffer belongs to the caller once the stream is closed, and it is freed after its bytes
    // are copied.
    std::free(data);
    return bytes;
}

// ---- Pictures -------------------------------------------------------------------------------

QImage Gradient(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, QColor(x * 255 / std::max(1, w - 1), y * 255 / std::max(1, h - 1), (x + y) % 256));
    return image;
}

QImage Noise(int w, int h, quint32 seed)
{
    QImage image(w, h, QImage::Format_RGB888);
    // A fixed seed gives the same noise on every run, so a failing row can be reproduced.
    QRandomGenerator random(seed);
    for (int y = 0; y < h; ++y) {
        uchar *row = image.scanLine(y);
        // The loop fills exactly w * 3 bytes per row, one for each channel of each RGB888 pixel.
        for (int i = 0; i < w * 3; ++i)
            row[i] = uchar(random.bounded(256));
    }
    return image;
}

QImage Solid(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

// Antialiased text on white, like most of a page.
QImage Text(int w, int h, QColor ink = Qt::black)
{
    QImage image = Solid(w, h, Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(ink);
    // The rectangle leaves a margin of 4 pixels at the sides and 2 at the top and bottom, and the
    // text wraps at word boundaries.
    painter.drawText(QRect(4, 2, w - 8, h - 4), Qt::TextWordWrap,
                     QStringLiteral("Between the middle of April and the end of May, twenty-three volunteers "
                                    "measured 1,250 leaves from fifty trees in the arboretum."));
    return image;
}

// Smooth colour shapes over a diagonal wash: rows where the averaging and Paeth filters win.
QImage Shapes(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, QColor((x + 2 * y) % 256, (3 * x + y) / 4 % 256, 200 - (x + y) % 120));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(60, 160, 70));
    painter.drawEllipse(QPointF(w / 3.0, h / 2.0), w / 4.0, h / 3.0);
    // An alpha of 160 blends the rectangle with the shapes and wash beneath it.
    painter.setBrush(QColor(230, 120, 20, 160));
    painter.drawRect(QRectF(w / 2.0, h / 5.0, w / 3.0, h / 2.0));
    return image;
}

QImage ReportPage()
{
    // A page as the program renders it (the second page of the illustrated sample report).
    return QImage(QStringLiteral(FOLIVANE_TEST_DATA_DIR "/report_page.png")).convertToFormat(QImage::Format_RGB888);
}

// A photograph's fine, uneven detail: a smooth scene with sensor noise; gray or in colour.
QImage Photo(int w, int h, bool colour)
{
    QImage image = Shapes(w, h);
    QRandomGenerator random(17);
    for (int y = 0; y < h; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            // bounded(9) gives 0 to 8, so the noise runs from -4 to +4.
            const int noise = int(random.bounded(9)) - 4;
            const int gray = row[3 * x];
            for (int c = 0; c < 3; ++c)
                row[3 * x + c] = uchar(std::clamp((colour ? row[3 * x + c] : gray) + noise, 0, 255));
        }
    }
    return image;
}

// ---- Reading the file back ------------------------------------------------------------------

struct Chunk {
    QByteArray type;
    QByteArray data;
};

QList<Chunk> Chunks(const QByteArray &bytes)
{
    QList<Chunk> out;
    // The scan starts after the 8-byte signature. Each chunk takes 4 bytes of length, 4 of type,
    // the data and 4 of CRC, hence 12 + length, and the loop stops when fewer than 12 bytes
    // remain.
    for (qsizetype at = 8; at + 12 <= bytes.size();) {
        const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + at);
        // The length is big-endian. The first byte is widened before its 24-bit shift, so a high
        // bit cannot land in an int's sign.
        const qsizetype length = qsizetype(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
        out.push_back({bytes.mid(at + 4, 4), bytes.mid(at + 8, length)});
        at += 12 + length;
    }
    return out;
}

// Bytes per pixel of the encoded form: gray (1) when every pixel is gray, else RGB (3).
int PixelBytes(const QImage &image) { return IsGray(image) ? 1 : 3; }

// The filtered rows: each a filter type byte, then the row's filtered bytes.
QByteArray FilteredRows(const QByteArray &png, const QImage &image)
{
    QByteArray stream;
    // The zlib stream may span several IDAT chunks, so their data is joined before it is inflated.
    for (const Chunk &chunk : Chunks(png))
        if (chunk.type == "IDAT")
            stream += chunk.data;
    QByteArray rows(qsizetype(image.height()) * (image.width() * PixelBytes(image) + 1), Qt::Uninitialized);
    libdeflate_decompressor *inflater = libdeflate_alloc_decompressor();
    // With no pointer for the actual size, libdeflate succeeds only if the output fills the buffer
    // exactly. For gray text of 301x77 that is 77 * (301 + 1) = 23254 bytes, so a stream of any
    // other size yields an empty result.
    const auto status = libdeflate_zlib_decompress(inflater, stream.constData(), std::size_t(stream.size()), rows.data(),
                                                   std::size_t(rows.size()), nullptr);
    libdeflate_free_decompressor(inflater);
    return status == LIBDEFLATE_SUCCESS ? rows : QByteArray();
}

// What each of the five filters makes of a byte, from the format's definition.
int Predict(int type, int left, int above, int upperLeft)
{
    // Types 0 to 4 are None, Sub, Up, Average and Paeth. Average rounds down. Paeth breaks ties in
    // favour of left, then above. For left 10, above 20 and upper-left 15, the estimate is 15 and
    // the distances are 5, 5 and 0, so it picks 15.
    switch (type) {
    case 1: return left;
    case 2: return above;
    case 3: return (left + above) / 2;
    case 4: {
        const int estimate = left + above - upperLeft;
        const int dl = std::abs(estimate - left), da = std::abs(estimate - above), du = std::abs(estimate - upperLeft);
        return dl <= da && dl <= du ? left : da <= du ? above : upperLeft;
    }
    default: return 0;
    }
}

// Sum over a row of each filtered byte's size read as a signed number, in the encoded form.
std::array<long long, 5> FilterWeights(const QImage &image, int y)
{
    // For a gray picture only the first channel is read, since all three are equal. row[i - 3] is
    // still the same channel of the previous pixel, so the neighbours match those of the one-byte
    // gray encoding.
    const int bpp = PixelBytes(image);
    std::array<long long, 5> weights{};
    const uchar *row = image.constScanLine(y);
    // The first row has no row above it; the format treats that row as zeros, as the zero values
    // below do.
    const uchar *prior = y > 0 ? image.constScanLine(y - 1) : nullptr;
    for (int type = 0; type < 5; ++type)
        for (int x = 0; x < image.width(); ++x)
            for (int c = 0; c < bpp; ++c) {
                const int i = 3 * x + c;
                const int left = x >= 1 ? row[i - 3] : 0;
                const int above = prior ? prior[i] : 0;
                const int upperLeft = prior && x >= 1 ? prior[i - 3] : 0;
                // Subtraction modulo 256, as the format defines it.
                const int filtered = (row[i] - Predict(type, left, above, upperLeft)) & 0xff;
                // A byte is weighed by its size read as a signed number, so 250, which is -6,
                // weighs 6, the same as 6.
                weights[type] += filtered < 128 ? filtered : 256 - filtered;
            }
    return weights;
}

// A gray page but for one pixel, slightly blue, at (x, y).
QImage GrayButOnePixel(int x, int y)
{
    QImage image = Text(301, 77);
    uchar *pixel = image.scanLine(y) + 3 * x;
    // Flipping the lowest bit of blue makes that pixel's channels unequal, so the whole picture
    // stops being gray.
    pixel[2] = uchar(pixel[2] ^ 1);
    return image;
}

void AddPictures()
{
    QTest::addColumn<QImage>("image");
    QTest::newRow("1x1") << Solid(1, 1, QColor(12, 200, 99));
    QTest::newRow("1x1 black") << Solid(1, 1, Qt::black);
    QTest::newRow("one column 1x9") << Gradient(1, 9);
    QTest::newRow("one row 9x1") << Gradient(9, 1);
    QTest::newRow("two pixels wide") << Noise(2, 5, 3);
    QTest::newRow("odd width gradient 333x17") << Gradient(333, 17);
    QTest::newRow("gradient 256x200") << Gradient(256, 200);
    QTest::newRow("noise 101x99") << Noise(101, 99, 7);
    QTest::newRow("white page") << Solid(794, 40, Qt::white);
    QTest::newRow("black page") << Solid(40, 6, Qt::black); // repeated rows of zeros stay unfiltered
    QTest::newRow("text black on white 301x77") << Text(301, 77);
    QTest::newRow("colour shapes 257x129") << Shapes(257, 129);
    QTest::newRow("rendered report page") << ReportPage();
    QTest::newRow("gray but the first pixel") << GrayButOnePixel(0, 0);
    // Row 76 is the last row of the 77-row page, so the only colour appears in the final row.
    QTest::newRow("gray but a pixel of the last row") << GrayButOnePixel(150, 76);
}

} // namespace

class TestPngEncoder : public QObject {
    Q_OBJECT
private slots:
    void decodesToTheSamePixels_data() { AddPictures(); }
    void decodesToTheSamePixels()
    {
        QFETCH(QImage, image);
        QVERIFY2(!image.isNull(), "the test picture is missing");
        QString problem;
        const QByteArray png = EncodeToMemory(image, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        const PngRead read = ReadWithLibpng(png);
        // An empty message list means libpng raised no error or warning, including for CRC or
        // checksum mismatches.
        QVERIFY2(read.messages.isEmpty(), qPrintable(read.messages.join(u'\n')));
        QCOMPARE(read.width, png_uint_32(image.width()));
        QCOMPARE(read.height, png_uint_32(image.height()));
        QCOMPARE(read.bitDepth, 8);
        QCOMPARE(read.colourType, IsGray(image) ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB);
        QCOMPARE(read.interlace, PNG_INTERLACE_NONE);
        // libpng widens a gray file to RGB, so its pixels compare directly with the RGB888
        // original.
        QCOMPARE(read.pixels, image);

        // ReadWithQt clears the colour space, because QImage's comparison would otherwise count
        // the sRGB the file states.
        QCOMPARE(ReadWithQt(png), image);
    }

    void writesHeaderColourSpaceResolutionDataAndEnd_data() { AddPictures(); }
    void writesHeaderColourSpaceResolutionDataAndEnd()
    {
        QFETCH(QImage, image);
        QString problem;
        const QByteArray png = EncodeToMemory(image, &problem);
        QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
        QStringList types;
        for (const Chunk &chunk : Chunks(png))
            if (types.isEmpty() || types.last() != QLatin1String(chunk.type))
                types << QString::fromLatin1(chunk.type);
        QCOMPARE(types, (QStringList{"IHDR", "sRGB", "gAMA", "pHYs", "IDAT", "IEND"}));
    }

    // Each row carries the first filter (None, Sub, Up, Average, Paeth) whose filtered bytes,
    // read as signed numbers, have the least sum of sizes.
    void eachRowTakesTheLightestFilter_data() { AddPictures(); }
    void eachRowTakesTheLightestFilter()
    {
        QFETCH(QImage, image);
        QString problem;
        const QByteArray rows = FilteredRows(EncodeToMemory(image, &problem), image);
        QVERIFY2(!rows.isEmpty(), "the image data does not inflate to the expected size");
        const qsizetype stride = image.width() * PixelBytes(image) + 1;
        for (int y = 0; y < image.height(); ++y) {
            const auto weights = FilterWeights(image, y);
            // min_element returns the first of equal minima, so ties go to the lowest filter
            // number, as the rule requires.
            const int expected = int(std::min_element(weights.begin(), weights.end()) - weights.begin());
            // Each row starts with its filter type byte, at a multiple of the stride.
            QCOMPARE(int(uchar(rows[y * stride])), expected);
        }
    }

    void theTablesUseEveryFilter()
    {
        QSet<int> used;
        for (const QImage &image : {Gradient(256, 200), Noise(101, 99, 7), Text(301, 77), Shapes(257, 129), ReportPage(),
                                    GrayButOnePixel(150, 76)}) {
            QString problem;
            const QByteArray rows = FilteredRows(EncodeToMemory(image, &problem), image);
            // The step is the stride, so each read lands on a row's filter type byte.
            for (qsizetype at = 0; at < rows.size(); at += image.width() * PixelBytes(image) + 1)
                used.insert(uchar(rows[at]));
        }
        QCOMPARE(used, (QSet<int>{0, 1, 2, 3, 4}));
    }

    // More data than one IDAT chunk holds: the zlib stream continues across chunks.
    void largePictureSpansSeveralDataChunks()
    {
        // Noise barely compresses, so 700 rows of 2101 bytes give well over a megabyte of zlib
        // data.
        const QImage image = Noise(700, 700, 11);
        QString problem;
        const QByteArray png = EncodeToMemory(image, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        int dataChunks = 0;
        for (const Chunk &chunk : Chunks(png))
            dataChunks += chunk.type == "IDAT";
        // Several IDAT chunks must be present, and the full read below checks that the stream
        // continues across them without a break.
        QVERIFY(dataChunks > 1);
        const PngRead read = ReadWithLibpng(png);
        QVERIFY2(read.messages.isEmpty(), qPrintable(read.messages.join(u'\n')));
        QCOMPARE(read.pixels, image);
    }

    // A page whose every pixel is gray is written as 8-bit gray, any other as RGB; the pixels
    // read back are the page's either way.
    void writesGrayOnlyForGrayPictures_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<int>("colourType");
        QTest::newRow("gray text") << Text(301, 77) << PNG_COLOR_TYPE_GRAY;
        QTest::newRow("coloured text") << Text(301, 77, QColor(20, 40, 160)) << PNG_COLOR_TYPE_RGB;
        QTest::newRow("photo") << Photo(240, 160, true) << PNG_COLOR_TYPE_RGB;
        QTest::newRow("gray photo") << Photo(240, 160, false) << PNG_COLOR_TYPE_GRAY;
        // A single pixel with an off-by-one blue value is enough to make the encoder write RGB.
        QTest::newRow("gray but one pixel") << GrayButOnePixel(40, 38) << PNG_COLOR_TYPE_RGB;
    }
    void writesGrayOnlyForGrayPictures()
    {
        QFETCH(QImage, image);
        QFETCH(int, colourType);
        QString problem;
        const QByteArray png = EncodeToMemory(image, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const PngRead read = ReadWithLibpng(png);
        QVERIFY2(read.messages.isEmpty(), qPrintable(read.messages.join(u'\n')));
        QCOMPARE(read.colourType, colourType);
        QCOMPARE(read.bitDepth, 8);
        QCOMPARE(read.pixels, image);
        QCOMPARE(ReadWithQt(png), image);
    }

    // The picture's resolution goes into pHYs in pixels per metre, so that a page opens at its
    // paper size; the colour space is stated as sRGB.
    void recordsResolutionAndColourSpace_data()
    {
        QTest::addColumn<int>("dpi");
        for (int dpi : {24, 96, 150, 300, 600})
            QTest::newRow(qPrintable(QString::number(dpi))) << dpi;
    }
    void recordsResolutionAndColourSpace()
    {
        QFETCH(int, dpi);
        QImage image = Text(64, 20);
        // Inches are converted to metres: 300 dpi gives 300 / 0.0254 = 11811.02, rounded to 11811.
        const int perMetre = qRound(dpi / 0.0254);
        image.setDotsPerMeterX(perMetre);
        image.setDotsPerMeterY(perMetre);
        QString problem;
        const QByteArray png = EncodeToMemory(image, &problem);
        const PngRead read = ReadWithLibpng(png);
        QVERIFY2(read.messages.isEmpty(), qPrintable(read.messages.join(u'\n')));
        QVERIFY(read.hasResolution);
        QCOMPARE(read.unit, PNG_RESOLUTION_METER);
        QCOMPARE(read.perUnitX, png_uint_32(perMetre));
        QCOMPARE(read.perUnitY, png_uint_32(perMetre));
        // Converting back must give the same dpi: 11811 * 0.0254 = 299.9994 rounds to 300, and
        // 3780 for 96 dpi gives 96.012, which rounds to 96.
        QCOMPARE(qRound(read.perUnitX * 0.0254), dpi);
        QVERIFY(read.hasSrgb);
        QCOMPARE(read.srgbIntent, PNG_sRGB_INTENT_PERCEPTUAL);
        const QImage viaQt = ReadWithQt(png);
        QCOMPARE(viaQt.dotsPerMeterX(), perMetre);
        QCOMPARE(viaQt.dotsPerMeterY(), perMetre);
        QCOMPARE(viaQt, image);
    }

    void refusesPicturesItCannotWrite_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::newRow("null") << QImage();
        // The picture in each row is not in the RGB888 format the other tests pass.
        QTest::newRow("32-bit") << QImage(4, 4, QImage::Format_RGB32);
        QTest::newRow("grey") << QImage(4, 4, QImage::Format_Grayscale8);
    }
    void refusesPicturesItCannotWrite()
    {
        QFETCH(QImage, image);
        // On a null image the fill has no effect, and the null case still has to be refused.
        image.fill(Qt::white);
        QString problem;
        const QByteArray png = EncodeToMemory(image, &problem);
        QVERIFY(!problem.isEmpty());
        // A refused picture leaves the stream empty, not half written.
        QVERIFY(png.isEmpty());
    }

    void reportsWhyTheStreamFailed()
    {
        // Every write to /dev/full fails with ENOSPC, so the encoder's first flush or write fails.
        FILE *full = std::fopen("/dev/full", "wb");
        if (!full)
            QSKIP("no /dev/full here");
        const QString problem = EncodePng(full, Noise(200, 200, 5));
        std::fclose(full);
        // The problem text is the system's message for the errno that the failed write left.
        QCOMPARE(problem, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    }
};

// The pictures are drawn with fonts by QPainter, so a full application object is created rather
// than a GUI-less one.
QTEST_MAIN(TestPngEncoder)
#include "test_png_encoder.moc"
