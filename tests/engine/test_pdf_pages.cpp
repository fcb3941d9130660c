// Pages drawn from a PDF's bytes with PDFs of our own: a page Poppler reports errors for is
// refused with Poppler's words and gives no picture; a sound page is drawn.
#include "engine/print_pages.h"

#include <QTest>

#include <stdexcept>
#include <string>
#include <vector>

using folivane::engine::PrintPages;
using folivane::engine::Writer;

namespace {

// A one-page PDF (72 x 72 pt) whose page draws the given content stream, with a correct
// cross-reference table, so that only the content can be at fault; pageEntries go into the page.
std::string OnePagePdf(const std::string &content, const std::string &pageEntries = {})
{
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 72 72] /Contents 4 0 R /Resources << >> " + pageEntries + " >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t at : offsets) {
        char line[21];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", at);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace

class TestPdfPages : public QObject {
    Q_OBJECT

private slots:
    void damagedPageIsRefusedWithPopplersWords_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("words");
        QTest::newRow("unknown operator") << QStringLiteral("0 0 1 rg 10 10 50 50 re f zq") << QStringLiteral("Unknown operator");
        QTest::newRow("missing font") << QStringLiteral("BT /F9 12 Tf 10 10 Td (x) Tj ET") << QStringLiteral("font");
    }
    void damagedPageIsRefusedWithPopplersWords()
    {
        QFETCH(QString, content);
        QFETCH(QString, words);
        PrintPages pages([&] { return OnePagePdf(content.toStdString()); });
        QCOMPARE(pages.count(), 1);
        Writer out;
        QString refusal;
        try {
            pages.render(1, 72, out);
        } catch (const std::runtime_error &e) {
            refusal = QString::fromUtf8(e.what());
        }
        QVERIFY2(refusal.contains(QLatin1String("Poppler")) && refusal.contains(words, Qt::CaseInsensitive),
                 qPrintable(QStringLiteral("drawn without a word, or refused otherwise: \"%1\"").arg(refusal)));
        QVERIFY2(out.data().empty(), "a refused page still gave a picture");
    }

    // A sound page is drawn, blue where it is painted and white elsewhere, also after a refused one.
    void soundPageIsDrawn()
    {
        PrintPages bad([] { return OnePagePdf("zq"); });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, bad.render(1, 72, *std::make_unique<Writer>()));
        // A link without a proper rectangle, as LibreOffice writes for some footnote anchors, is no error.
        PrintPages pages([] { return OnePagePdf("0 0 1 rg 0 0 36 72 re f", "/Annots [<< /Type /Annot /Subtype /Link /Rect [10 10] >>]"); });
        Writer out;
        pages.render(1, 72, out);
        const std::string &frame = out.data();
        QVERIFY(frame.size() >= std::size_t(8 + 72 * 72 * 3));
        const std::size_t rows = frame.size() - 72 * 72 * 3; // after the frame's header, width and height
        const auto pixel = [&](int x, int y) { return frame.substr(rows + (std::size_t(y) * 72 + x) * 3, 3); };
        QCOMPARE(pixel(10, 36), std::string("\x00\x00\xff", 3));
        QCOMPARE(pixel(60, 36), std::string("\xff\xff\xff", 3));
    }

    void unreadablePdfIsRefused()
    {
        PrintPages pages([] { return std::string("%PDF-1.4\nnot a PDF at all"); });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, pages.count());
    }
};

QTEST_APPLESS_MAIN(TestPdfPages)
#include "test_pdf_pages.moc"
