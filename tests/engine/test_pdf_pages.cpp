// Pages drawn from a PDF's bytes with PDFs of our own: a page Poppler reports errors for is
// refused with Poppler's words and gives no picture; a sound page is drawn.
#include "engine/print_pages.h"
#include "support/same_pixels.h"

#include <QImage>
#include <QTest>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using folivane::engine::PrintPages;
using folivane::engine::Writer;

namespace {

// A PDF of pages (72 x 72 pt), page i (from 1) drawing the content stream content(i), with a
// correct cross-reference table, so that only the content can be at fault; pageEntries go into
// each page.
std::string PagesPdf(int pages, const std::function<std::string(int)> &content, const std::string &pageEntries = {})
{
    std::string kids;
    for (int i = 0; i < pages; ++i)
        kids += std::to_string(3 + 2 * i) + " 0 R ";
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>",
    };
    for (int i = 0; i < pages; ++i) {
        const std::string stream = content(i + 1);
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 72 72] /Contents " + std::to_string(4 + 2 * i) +
                          " 0 R /Resources << >> " + pageEntries + " >>");
        objects.push_back("<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream");
    }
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

std::string PagesPdf(int pages, const std::string &content, const std::string &pageEntries = {})
{
    return PagesPdf(pages, [&](int) { return content; }, pageEntries);
}

// Page i is a different picture for every i: a coloured bar whose width and colour follow i.
std::string DistinctPage(int page)
{
    return std::to_string(page % 3 == 0) + " " + std::to_string(page % 2) + " 0.5 rg 0 0 " + std::to_string(2 * page) + " 72 re f";
}

// The picture a reply of render holds (i32 width, i32 height, then RGB rows) or of renderEncoded
// (a PNG file, i32 width, i32 height), as RGB888.
QImage DrawnPicture(const Writer &out, bool encoded)
{
    folivane::engine::Reader in(out.data());
    if (encoded) {
        const std::string_view file = in.view();
        const int width = in.i32();
        const int height = in.i32();
        const QImage image = QImage::fromData(QByteArray(file.data(), qsizetype(file.size())), "PNG");
        return image.size() == QSize(width, height) ? image.convertToFormat(QImage::Format_RGB888) : QImage();
    }
    const int width = in.i32();
    const int height = in.i32();
    const std::string_view rows = in.view();
    return QImage(reinterpret_cast<const uchar *>(rows.data()), width, height, width * 3, QImage::Format_RGB888).copy();
}

std::string OnePagePdf(const std::string &content, const std::string &pageEntries = {})
{
    return PagesPdf(1, content, pageEntries);
}

// A document of one page, printed whatever the range.
PrintPages OnePage(std::function<std::string()> pdf)
{
    return PrintPages([pdf](const std::string &) { return pdf(); }, [] { return 1; });
}

// The pages of "1-3,7" (or "3-5,90-" with last for an open end).
std::vector<int> PagesOf(const QString &range, int last)
{
    std::vector<int> pages;
    for (const QString &part : range.split(u',', Qt::SkipEmptyParts)) {
        const QStringList ends = part.split(u'-');
        const int to = ends.size() == 1 ? ends[0].toInt() : ends[1].isEmpty() ? last : ends[1].toInt();
        for (int p = ends[0].toInt(); p <= to; ++p)
            pages.push_back(p);
    }
    return pages;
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
        PrintPages pages = OnePage([&] { return OnePagePdf(content.toStdString()); });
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
        PrintPages bad = OnePage([] { return OnePagePdf("zq"); });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, bad.render(1, 72, *std::make_unique<Writer>()));
        // A link without a proper rectangle, as LibreOffice writes for some footnote anchors, is no error.
        PrintPages pages = OnePage([] { return OnePagePdf("0 0 1 rg 0 0 36 72 re f", "/Annots [<< /Type /Annot /Subtype /Link /Rect [10 10] >>]"); });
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
        PrintPages pages = OnePage([] { return std::string("%PDF-1.4\nnot a PDF at all"); });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, pages.render(1, 72, *std::make_unique<Writer>()));
    }

    // Only the pages that will be drawn are printed, at most a run's worth at a time, in order;
    // the count is the layout's and costs no print.
    void onlyWantedPagesArePrintedInRuns_data()
    {
        QTest::addColumn<QString>("wanted"); // as the client says it; empty: every page
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("exports");
        QTest::newRow("first page of a long document") << QStringLiteral("1") << 180 << QStringLiteral("1");
        QTest::newRow("every page, in runs") << QString() << 70 << QStringLiteral("1-32;33-64;65-70");
        QTest::newRow("scattered pages, one run") << QStringLiteral("3-5,40,90-") << 100 << QStringLiteral("3-5,40,90-100");
        QTest::newRow("open end, in runs") << QStringLiteral("2,10-") << 50 << QStringLiteral("2,10-40;41-50");
    }
    void onlyWantedPagesArePrintedInRuns()
    {
        QFETCH(QString, wanted);
        QFETCH(int, pages);
        QFETCH(QString, exports);
        QStringList asked;
        PrintPages printed(
            [&](const std::string &range) {
                asked << QString::fromStdString(range);
                return PagesPdf(static_cast<int>(PagesOf(QString::fromStdString(range), pages).size()), "0 0 1 rg 0 0 9 9 re f");
            },
            [&] { return pages; });
        PrintPages::Spans spans;
        for (const QString &part : wanted.split(u',', Qt::SkipEmptyParts)) {
            const QStringList ends = part.split(u'-');
            spans.emplace_back(ends[0].toInt(), ends.size() == 1 ? ends[0].toInt() : ends[1].isEmpty() ? 0 : ends[1].toInt());
        }
        printed.want(spans);
        QCOMPARE(printed.count(), pages);
        QCOMPARE(asked, QStringList());
        for (int page : PagesOf(wanted.isEmpty() ? QStringLiteral("1-") : wanted, pages)) {
            Writer out;
            printed.render(page, 10, out);
        }
        QCOMPARE(asked.join(u';'), exports);
    }

    // A layout that cannot tell its printed pages: the whole document is printed once, to count
    // them, and every page is drawn from that print, whether the pages wanted are said before
    // the count or after it (the client sends its requests ahead, in either order).
    void uncountedLayoutIsPrintedWhole_data()
    {
        QTest::addColumn<bool>("wantedAfterCount");
        QTest::newRow("wanted, then counted") << false;
        QTest::newRow("counted, then wanted") << true;
    }
    void uncountedLayoutIsPrintedWhole()
    {
        QFETCH(bool, wantedAfterCount);
        QStringList asked;
        PrintPages printed(
            [&](const std::string &range) {
                asked << QString::fromStdString(range);
                return PagesPdf(40, "0 0 1 rg 0 0 9 9 re f");
            },
            [] { return -1; });
        const PrintPages::Spans wanted{{2, 3}, {30, 0}};
        if (!wantedAfterCount)
            printed.want(wanted);
        QCOMPARE(printed.count(), 40);
        if (wantedAfterCount)
            printed.want(wanted);
        for (int page : {2, 3, 30, 35, 40}) {
            Writer out;
            printed.render(page, 10, out);
        }
        QCOMPARE(asked, QStringList{QString()});
    }

    // Pages encoded where they are drawn are the pixels drawn, whatever the threads they are drawn
    // on and the order they are asked in, across runs of the print and a layout that moved.
    void encodedPagesAreTheDrawnPixels_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<QList<int>>("order");
        const QList<int> forward{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 33, 34, 35, 70};
        QTest::newRow("one thread") << 1 << forward;
        QTest::newRow("two threads") << 2 << forward;
        QTest::newRow("four threads") << 4 << forward;
        QTest::newRow("four threads, out of order") << 4 << QList<int>{5, 1, 2, 9, 3, 40, 4, 33, 70, 6};
    }
    void encodedPagesAreTheDrawnPixels()
    {
        QFETCH(int, threads);
        QFETCH(QList<int>, order);
        const auto printer = [](const std::string &range) {
            const std::vector<int> pages = PagesOf(QString::fromStdString(range), 70);
            return PagesPdf(static_cast<int>(pages.size()), [&](int i) { return DistinctPage(pages[std::size_t(i - 1)]); });
        };
        PrintPages plain(printer, [] { return 70; });
        PrintPages encoded(printer, [] { return 70; });
        for (int pass = 0; pass < 2; ++pass) {
            for (int page : order) {
                Writer pixels, file;
                plain.render(page, 30, pixels);
                encoded.renderEncoded(page, 30, threads, file);
                const QImage expected = DrawnPicture(pixels, false);
                QVERIFY(!expected.isNull());
                const QImage got = DrawnPicture(file, true);
                QVERIFY2(folivane::testing::SamePixels(got, expected), qPrintable(QStringLiteral("page %1 differs").arg(page)));
                QCOMPARE(got.dotsPerMeterX(), 1181); // 30 dpi, stated in the file
                QCOMPARE(encoded.lastEncoded().width, expected.width());
            }
            encoded.invalidate(); // pages being drawn ahead are let go
        }
    }

    // A page Poppler refuses is refused when it is asked for, with Poppler's words, whether it
    // was drawn ahead or not; the pages around it are drawn.
    void refusedPageDrawnAheadIsRefusedInItsTurn()
    {
        PrintPages printed(
            [](const std::string &range) {
                const std::vector<int> pages = PagesOf(QString::fromStdString(range), 6);
                return PagesPdf(static_cast<int>(pages.size()), [&](int i) {
                    return pages[std::size_t(i - 1)] == 3 ? std::string("zq") : DistinctPage(pages[std::size_t(i - 1)]);
                });
            },
            [] { return 6; });
        for (int page = 1; page <= 6; ++page) {
            Writer out;
            QString refusal;
            try {
                printed.renderEncoded(page, 30, 4, out);
            } catch (const std::runtime_error &e) {
                refusal = QString::fromUtf8(e.what());
            }
            if (page == 3)
                QVERIFY2(refusal.contains(QLatin1String("printed page 3")) && refusal.contains(QLatin1String("Poppler")), qPrintable(refusal));
            else
                QVERIFY2(refusal.isEmpty() && !DrawnPicture(out, true).isNull(), qPrintable(refusal));
        }
    }

    // A print with other pages than the layout counted is refused, not drawn as the wrong page.
    void printThatDisagreesWithTheLayoutIsRefused()
    {
        PrintPages printed([](const std::string &) { return PagesPdf(1, "0 0 1 rg 0 0 9 9 re f"); }, [] { return 5; });
        QString refusal;
        try {
            Writer out;
            printed.render(1, 10, out);
        } catch (const std::runtime_error &e) {
            refusal = QString::fromUtf8(e.what());
        }
        QVERIFY2(refusal.contains(QLatin1String("printed 1 page(s) for pages 1-5")), qPrintable(refusal));
    }
};

QTEST_APPLESS_MAIN(TestPdfPages)
#include "test_pdf_pages.moc"
