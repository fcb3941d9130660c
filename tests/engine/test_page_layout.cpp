// The engine's page layout rules from LibreOfficeKit's rectangle strings, no LibreOffice needed.
#include "engine/page_layout.h"
#include "engine/protocol.h"

#include <QTest>

#include <cmath>

using namespace folivane::engine;

// Registers std::vector<int> with Qt's type system, so it can be a test data column and be
// fetched.
Q_DECLARE_METATYPE(std::vector<int>)

class TestPageLayout : public QObject {
    Q_OBJECT
private slots:
    void printedPages_data()
    {
        QTest::addColumn<QString>("rectangles");
        QTest::addColumn<std::vector<int>>("printed"); // layout indexes (0-based)

        QTest::newRow("nothing") << "" << std::vector<int>{};
        // Each rectangle is four numbers in twips: x, y, width and height. Semicolons separate the
        // rectangles, so the second page's y of 16408 is 284 + 15840 + 284.
        QTest::newRow("one page") << "284, 284, 12240, 15840" << std::vector<int>{0};
        QTest::newRow("two pages") << "284, 284, 12240, 15840; 284, 16408, 12240, 15840" << std::vector<int>{0, 1};
        // The 1 by 1 rectangle is a blank page the layout inserted; printed indexes skip it.
        QTest::newRow("inserted blank page left out")
            << "284, 284, 12240, 15840; 284, 16408, 1, 1; 284, 16693, 12240, 15840" << std::vector<int>{0, 2};
        // A width of only 99 twips counts as blank however tall, while 100 by 100 below is a page.
        QTest::newRow("narrow but tall is blank") << "0, 0, 99, 15840; 0, 0, 12240, 15840" << std::vector<int>{1};
        QTest::newRow("100 twips is a page") << "0, 0, 100, 100" << std::vector<int>{0};
        QTest::newRow("landscape and portrait") << "0, 0, 15840, 12240; 0, 12524, 12240, 15840" << std::vector<int>{0, 1};
        // The last rectangle has three numbers and is dropped; the complete one before it still
        // counts.
        QTest::newRow("incomplete last rectangle ignored") << "0, 0, 12240, 15840; 0, 16000, 12240" << std::vector<int>{0};
        QTest::newRow("garbage") << "pages: many" << std::vector<int>{};
    }
    void printedPages()
    {
        QFETCH(QString, rectangles);
        QFETCH(std::vector<int>, printed);
        const QByteArray text = rectangles.toLatin1();
        QCOMPARE(PrintedPages(ParsePageRectangles(text.constData())), printed);
    }

    void layoutPageOfPrintedPage_data()
    {
        QTest::addColumn<int>("printed");
        QTest::addColumn<int>("layout");
        // Layout: page, blank, page, page.
        QTest::newRow("first") << 1 << 1;
        // Printed pages are numbered from 1 and skip the blank layout page 2, so printed 2 is
        // layout 3.
        QTest::newRow("after the blank") << 2 << 3;
        QTest::newRow("last") << 3 << 4;
        // Past the end, each printed page maps to the next layout page after the last; zero and
        // negatives come back unchanged.
        QTest::newRow("one past the end") << 4 << 5;
        QTest::newRow("two past the end") << 5 << 6;
        QTest::newRow("zero") << 0 << 0;
        QTest::newRow("negative") << -1 << -1;
    }
    void layoutPageOfPrintedPage()
    {
        QFETCH(int, printed);
        QFETCH(int, layout);
        const auto rects = ParsePageRectangles("0, 0, 12240, 15840; 0, 1, 1, 1; 0, 2, 12240, 15840; 0, 3, 12240, 15840");
        QCOMPARE(LayoutPage(rects, printed), layout);
    }

    // A page's size in pixels, for both routes: points x dpi / 72 rounded up, as pdftoppm and
    // pdftocairo size a page; a size that is whole stays whole. Sizes in twips (the layout's) are
    // also checked through the layout's rectangle.
    void pixels_data()
    {
        QTest::addColumn<double>("wPoints");
        QTest::addColumn<double>("hPoints");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("refused");
        QTest::newRow("letter at 96, whole") << 612.0 << 792.0 << 96 << 816 << 1056 << false;
        // Worked: 595.3 x 150 / 72 = 1240.2, rounded up to 1241, and 841.9 x 150 / 72 = 1753.96,
        // rounded up to 1754.
        QTest::newRow("A4 at 150") << 595.3 << 841.9 << 150 << 1241 << 1754 << false;
        QTest::newRow("A4 as printed to PDF, at 96") << 595.304 << 841.89 << 96 << 794 << 1123 << false;
        QTest::newRow("A4 as printed to PDF, at 150") << 595.304 << 841.89 << 150 << 1241 << 1754 << false;
        QTest::newRow("A6 at 96") << 297.65 << 419.55 << 96 << 397 << 560 << false;
        // 16.35 x 480 / 72 is exactly 109 on paper; the tiny error of binary fractions must not
        // raise it to 110.
        QTest::newRow("whole, though its points are not exact in binary") << 16.35 << 16.35 << 480 << 109 << 109 << false;
        // 72.01 x 100 / 72 = 100.014, so the width goes up to 101.
        QTest::newRow("a hair over whole is one more") << 72.01 << 72.0 << 100 << 101 << 100 << false;
        // The three refused rows each have a side above 14000 pixels, while A1 at 300, at 7016 by
        // 9934, passes.
        QTest::newRow("A1 at 600") << 1683.8 << 2383.95 << 600 << 14032 << 19867 << true;
        QTest::newRow("60 cm square at 600") << 1700.8 << 1700.8 << 600 << 14174 << 14174 << true;
        QTest::newRow("400 cm square at 96") << 11338.6 << 11338.6 << 96 << 15119 << 15119 << true;
        QTest::newRow("A1 at 300") << 1683.8 << 2383.95 << 300 << 7016 << 9934 << false;
        QTest::newRow("tiny page is at least a pixel") << 0.25 << 0.25 << 96 << 1 << 1 << false;
    }
    void pixels()
    {
        QFETCH(double, wPoints);
        QFETCH(double, hPoints);
        QFETCH(int, dpi);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, refused);
        const PixelSize size = PagePixels(wPoints, hPoints, dpi);
        QCOMPARE(size.width, width);
        QCOMPARE(size.height, height);
        const long wTwips = std::lround(wPoints * 20), hTwips = std::lround(hPoints * 20);
        // Points become twips at 20 each. Only when both sides are whole, as 612 by 792 points
        // give 12240 by 15840 twips, is the layout rectangle route checked too.
        if (std::abs(wTwips - wPoints * 20) < 1e-9 && std::abs(hTwips - hPoints * 20) < 1e-9) {
            const PixelSize laidOut = PagePixels(PageRect{0, 0, wTwips, hTwips}, dpi);
            QCOMPARE(laidOut.width, width);
            QCOMPARE(laidOut.height, height);
        }
        // 7 is only the page number the refusal names.
        const std::string refusal = OversizedPage(7, size, dpi);
        QCOMPARE(!refusal.empty(), refused);
        if (refused) {
            // The refusal must start with the page, its size in pixels and the resolution.
            QVERIFY(refusal.find("Page 7 is " + std::to_string(width) + " x " + std::to_string(height) + " pixels at " +
                                std::to_string(dpi) + " dpi") == 0);
            QVERIFY(refusal.find("choose a lower resolution") != std::string::npos);
        }
        // Whatever is painted fits one frame of the protocol.
        QVERIFY(MaxPagePixels() * 3 < static_cast<std::int64_t>(kMaxFrame));
    }
};

QTEST_GUILESS_MAIN(TestPageLayout)
#include "test_page_layout.moc"
