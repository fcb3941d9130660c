// Pages fitted in a box of pixels: the size rule, and how often a page is drawn for it.
#include "engine_client/pixel_box.h"

#include <QTest>

using folivane::DrawInBox;
using folivane::FitInBox;
using folivane::PixelBox;

namespace {

const QSizeF kA4(8.27, 11.69);     // inches, portrait
const QSizeF kLetterWide(11, 8.5); // landscape

} // namespace

class TestPixelBox : public QObject {
    Q_OBJECT

private slots:
    void fitsKeepingTheShape_data()
    {
        QTest::addColumn<QSizeF>("page");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QSize>("fitted");
        const QSizeF a4 = kA4 * 96;          // 793.92 x 1122.24
        const QSizeF wide = kLetterWide * 96; // 1056 x 816
        QTest::newRow("portrait, width") << a4 << 200 << 0 << QSize(200, 283);
        QTest::newRow("portrait, height") << a4 << 0 << 200 << QSize(141, 200);
        QTest::newRow("portrait, both: height decides") << a4 << 200 << 200 << QSize(141, 200);
        QTest::newRow("portrait, both: width decides") << a4 << 100 << 1000 << QSize(100, 141);
        QTest::newRow("landscape, width") << wide << 200 << 0 << QSize(200, 155);
        QTest::newRow("landscape, height") << wide << 0 << 200 << QSize(259, 200);
        QTest::newRow("landscape, both: width decides") << wide << 200 << 200 << QSize(200, 155);
        QTest::newRow("larger than the page") << wide << 2112 << 0 << QSize(2112, 1632);
        QTest::newRow("a sliver keeps a pixel") << QSizeF(1000, 2) << 10 << 0 << QSize(10, 1);
        QTest::newRow("no box") << wide << 0 << 0 << QSize(1056, 816);
    }
    void fitsKeepingTheShape()
    {
        QFETCH(QSizeF, page);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QSize, fitted);
        QCOMPARE(FitInBox(page, PixelBox(width, height)), fitted);
    }

    // Each page is drawn at the lowest resolution that covers the box, then scaled down by less
    // than one step: the first page is drawn once more to learn its size, later pages of that
    // size once, a page of another size again; the file records the resolution it ends at.
    void drawsAtTheResolutionTheBoxNeeds()
    {
        QList<int> asked;
        QSizeF page = kA4;
        const auto draw = [&](int dpi) {
            asked << dpi;
            QImage image(qRound(page.width() * dpi), qRound(page.height() * dpi), QImage::Format_RGB888);
            image.fill(Qt::white);
            return image;
        };
        QSizeF last;
        const PixelBox box(200, 0);
        QImage first = DrawInBox(draw, box, 96, last);
        QCOMPARE(asked, (QList<int>{96, 25})); // 200 / 8.27 = 24.2 pixels per inch
        QCOMPARE(first.size(), QSize(200, 283));
        QCOMPARE(first.format(), QImage::Format_RGB888);
        QCOMPARE(first.dotsPerMeterX(), qRound(200 / 8.27 / 0.0254));

        asked.clear();
        QCOMPARE(DrawInBox(draw, box, 96, last).size(), QSize(200, 283));
        QCOMPARE(asked, QList<int>{25});

        asked.clear();
        page = kLetterWide;
        QCOMPARE(DrawInBox(draw, box, 96, last).size(), QSize(200, 155));
        QCOMPARE(asked, (QList<int>{25, 19})); // 200 / 11 = 18.2

        asked.clear();
        QCOMPARE(DrawInBox(draw, PixelBox(0, 2000), 96, last).size(), QSize(2588, 2000));
        QCOMPARE(asked.constLast(), 236); // 2000 / 8.5 = 235.3
        QVERIFY(asked.size() <= 2);
    }
};

QTEST_GUILESS_MAIN(TestPixelBox)
#include "test_pixel_box.moc"
