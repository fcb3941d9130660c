// Pictures as sharp as the page asks for: a document of our own with a picture of noise (known
// pixels, 600 pixels per inch on the page, so that 600 dpi needs every one of them) and a JPEG is
// drawn at 96, 300 and 600 dpi within rasteriser noise of Poppler's drawing of a PDF that
// LibreOffice exported with pictures at their own resolution and compressed without loss.
// And the pages printed after the indent walk are those of the document that was opened, even
// when its file is replaced in between.
#include "word/word.h"
#include "engine_checks.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>

using namespace folivane;
using namespace folivane::word;
using folivane::testing::CutAllPages;
using folivane::testing::CutAllPagesAt;
using folivane::testing::RunWithin;

namespace {

// Noise of known pixels: a linear congruential generator from a fixed seed.
QImage Noise(int width, int height, std::uint32_t seed)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < width * 3; ++x) {
            seed = seed * 1103515245u + 12345u;
            row[x] = static_cast<uchar>(seed >> 16);
        }
    }
    return image;
}

QByteArray Encoded(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes.toBase64();
}

QString Frame(const char *name, const char *inches, const QByteArray &base64)
{
    return QStringLiteral(R"(<draw:frame draw:name="%1" text:anchor-type="as-char" svg:width="%2in" svg:height="%2in">)"
                          R"(<draw:image><office:binary-data>%3</office:binary-data></draw:image></draw:frame>)")
        .arg(QLatin1String(name), QLatin1String(inches), QString::fromLatin1(base64));
}

// A 4 x 4 inch page: 1200 x 1200 pixels of noise in 2 inches, and a 300 x 300 pixel JPEG in 1.
QByteArray PictureDocument()
{
    const QString body = Frame("Noise", "2", Encoded(Noise(1200, 1200, 7), "PNG")) +
                         Frame("Photo", "1", Encoded(Noise(300, 300, 11), "JPG", 90));
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles><style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="4in" fo:page-height="4in" fo:margin-top="0.25in" fo:margin-bottom="0.25in" fo:margin-left="0.25in" fo:margin-right="0.25in"/></style:page-layout></office:automatic-styles>
<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1"/></office:master-styles>
<office:body><office:text><text:p>%1</text:p></office:text></office:body></office:document>
)").arg(body).toUtf8();
}

// Pixels whose channels differ by more than 24 anywhere, as a share of the page; and the mean
// difference per channel.
struct PixelDifference {
    double share = 1;
    double mean = 255;
};

PixelDifference Compare(QImage a, QImage b)
{
    a = a.convertToFormat(QImage::Format_RGB888);
    b = b.convertToFormat(QImage::Format_RGB888);
    if (a.size() != b.size())
        return {};
    std::int64_t far = 0, sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar *p = a.constScanLine(y);
        const uchar *q = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x, p += 3, q += 3) {
            int worst = 0;
            for (int c = 0; c < 3; ++c) {
                const int d = std::abs(int(p[c]) - int(q[c]));
                sum += d;
                worst = std::max(worst, d);
            }
            far += worst > 24;
        }
    }
    const double pixels = double(a.width()) * a.height();
    return {far / pixels, sum / (pixels * 3)};
}

const char kLosslessExport[] =
    R"(pdf:writer_pdf_Export:{"ReduceImageResolution":{"type":"boolean","value":"false"},)"
    R"("UseLosslessCompression":{"type":"boolean","value":"true"}})";

} // namespace

class TestPrintPictures : public QObject {
    Q_OBJECT

    QTemporaryDir m_work;
    QString m_document;
    QString m_referencePdf;

    QList<QImage> ours(const QString &document, int dpi) { return CutAllPagesAt(dpi, document); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_work.isValid());
        EngineOptions options;
        options.requestTimeoutSeconds = 120;
        SetEngineOptions(options);
        m_document = m_work.filePath(QStringLiteral("pictures.fodt"));
        QFile file(m_document);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(PictureDocument()) > 0);
        file.close();
        QString why;
        QVERIFY2(RunWithin(QStringLiteral("soffice"),
                           {QStringLiteral("-env:UserInstallation=file://") + m_work.filePath(QStringLiteral("profile")),
                            QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                            QLatin1String(kLosslessExport), QStringLiteral("--outdir"), m_work.path(), m_document},
                           240, &why),
                 qPrintable(why));
        m_referencePdf = m_work.filePath(QStringLiteral("pictures.pdf"));
        QVERIFY2(QFile::exists(m_referencePdf), "LibreOffice made no PDF of the picture document");
    }

    void cleanupTestCase() { ShutdownEngines(); }

    void picturesAtTheirOwnResolution_data()
    {
        QTest::addColumn<int>("dpi");
        for (int dpi : {96, 300, 600})
            QTest::addRow("%d dpi", dpi) << dpi;
    }
    void picturesAtTheirOwnResolution()
    {
        QFETCH(int, dpi);
        QString why;
        const QString prefix = m_work.filePath(QStringLiteral("reference-%1").arg(dpi));
        QVERIFY2(RunWithin(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-singlefile"),
                                                        QStringLiteral("-png"), m_referencePdf, prefix},
                           300, &why),
                 qPrintable(why));
        const QImage reference(prefix + QStringLiteral(".png"));
        QVERIFY(!reference.isNull());
        const QList<QImage> pages = ours(m_document, dpi);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages[0].size(), reference.size());
        const PixelDifference d = Compare(pages[0], reference);
        QVERIFY2(d.share < 0.002 && d.mean < 1.0,
                 qPrintable(QStringLiteral("%1% of the pixels differ by more than 24, %2 on average: the pictures are not drawn "
                                           "from their own pixels")
                                .arg(d.share * 100, 0, 'f', 2).arg(d.mean, 0, 'f', 2)));
    }

    // The walk's indent change makes the engine print a new copy of the document: a copy of what
    // was opened, not of what the file holds by then.
    void printedCopyIsTheDocumentOpened()
    {
        const QString path = m_work.filePath(QStringLiteral("replaced.fodt"));
        QVERIFY(QFile::copy(QStringLiteral(FOLIVANE_TEST_DATA_DIR "/negative_indents.fodt"), path));
        auto app = CreateApplication();
        app->Documents().Open(path);
        app->ActiveDocument().Repaginate();
        const int before = app->ActiveDocument().BuiltInDocumentProperties(wdPropertyPages);
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::copy(QStringLiteral(FOLIVANE_TEST_DATA_DIR "/long_document.fodt"), path));
        int changed = 0;
        for (WordParagraph &p : app->ActiveDocument().Paragraphs()) {
            if (p.LeftIndent() < 0) {
                p.SetLeftIndent(0);
                ++changed;
            }
        }
        QVERIFY(changed > 0);
        const int after = app->ActiveDocument().BuiltInDocumentProperties(wdPropertyPages);
        app->quit();
        QVERIFY2(after <= before + 2, qPrintable(QStringLiteral("%1 pages before the walk, %2 after: the pages printed came from the "
                                                               "file that replaced the document")
                                                      .arg(before).arg(after)));
    }
};

QTEST_GUILESS_MAIN(TestPrintPictures)
#include "test_print_pictures.moc"
