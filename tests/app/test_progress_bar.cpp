// The bar's caption: shown on one line, shortened in the middle when it is too wide.
#include "app/caption_progress_bar.h"
#include "app/run_progress.h"

#include <QFontMetrics>
#include <QImage>
#include <QTest>

using namespace folivane;

namespace {

// Rows of the bar's picture that hold dark (text) pixels, away from the frame.
QList<int> TextRows(QWidget &bar)
{
    // grab() renders the widget into a pixmap, so its rows can be read without looking at the
    // screen.
    const QImage image = bar.grab().toImage();
    QList<int> rows;
    // Three rows and four columns at each edge are skipped to keep the frame out. A pixel with
    // gray below 96 counts as text, and the first one found in a row records that row and ends its
    // scan, so each row appears at most once, in increasing order.
    for (int y = 3; y < image.height() - 3; ++y)
        for (int x = 4; x < image.width() - 4; ++x)
            if (qGray(image.pixel(x, y)) < 96) {
                rows << y;
                break;
            }
    return rows;
}

} // namespace

class TestProgressBar : public QObject {
    Q_OBJECT
private slots:
    void caption_data()
    {
        const QString longName = QStringLiteral("Quarterly report of the regional leaf collection committee with every "
                                                "appendix and the minutes of all meetings held in the year 2026.docx");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("shortened");
        QTest::addColumn<QString>("starts");
        QTest::addColumn<QString>("ends");
        // The idle caption is short enough to be shown unchanged.
        QTest::newRow("at rest") << "Progress Bar" << false << "Progress Bar" << "Progress Bar";
        QTest::newRow("short name") << "Processing: letter.docx (Page 1 of 1)" << false << "Processing: letter" << "(Page 1 of 1)";
        // A "%" in the caption must appear as typed, not be treated as a format placeholder.
        QTest::newRow("percent sign is no placeholder") << "Processing: 100% done.docx" << false << "Processing: 100%" << "done.docx";
        // Shortening keeps both ends and drops the middle, so the page count at the end stays
        // visible.
        QTest::newRow("long name with pages") << "Processing: " + longName + " (Page 3 of 92)" << true << "Processing: Quarterly"
                                              << "docx (Page 3 of 92)";
        QTest::newRow("long name") << "Processing: " + longName << true << "Processing: Quarterly" << "2026.docx";
        // A line break in a file name is shown as a space, keeping the caption on one line.
        QTest::newRow("line break in a name") << "Processing: two\nlines.docx (Page 1 of 2)" << false << "Processing: two lines"
                                              << "(Page 1 of 2)";
    }
    void caption()
    {
        QFETCH(QString, caption);
        QFETCH(bool, shortened);
        QFETCH(QString, starts);
        QFETCH(QString, ends);
        CaptionProgressBar bar;
        bar.setObjectName(QStringLiteral("ProgressBar1"));
        bar.resize(520, 27); // as on the window
        bar.setCaption(caption);
        QCOMPARE(bar.caption(), caption); // kept as given
        const QString shown = bar.text();
        QVERIFY2(shown.startsWith(starts), qPrintable(shown));
        QVERIFY2(shown.endsWith(ends), qPrintable(shown));
        // The ellipsis character U+2026 appears exactly when the caption was shortened.
        QCOMPARE(shown.contains(QChar(0x2026)), shortened);
        QVERIFY(!shown.contains(u'\n'));
        // The shown text must fit within the bar with 8 pixels left over in total for its margins.
        QVERIFY2(bar.fontMetrics().horizontalAdvance(shown) <= bar.width() - 8, qPrintable(shown));

        // Drawn, the caption takes one line's height.
        bar.show();
        const QList<int> rows = TextRows(bar);
        QVERIFY(!rows.isEmpty());
        // If the text wrapped, its dark rows would span more than one font height.
        QVERIFY2(rows.last() - rows.first() < bar.fontMetrics().height(),
                 qPrintable(QStringLiteral("text from row %1 to %2").arg(rows.first()).arg(rows.last())));
    }

    // Between a document's start and its first page the engine is opening it: the bar has no
    // value to show then, only that work goes on.
    void openingShowsWorkWithoutAValue()
    {
        RunProgress progress;
        CaptionProgressBar bar;
        bar.resize(520, 27);
        auto show = [&] {
            // The bar follows the progress object: busy while a document is opening, and showing
            // its caption.
            bar.setBusy(progress.opening());
            bar.setCaption(progress.caption());
        };
        // Document 2 of 4 has started but has no page yet, so the bar shows only that work goes
        // on.
        progress.documentStarted(QStringLiteral("/d/big.docx"), 2, 4);
        show();
        QVERIFY(bar.busy());
        QCOMPARE(bar.text(), QStringLiteral("Processing: big.docx (opening the document...)"));
        progress.pageDone(QStringLiteral("/d/big.docx"), 1, 10);
        show();
        QVERIFY(!bar.busy());
        QCOMPARE(bar.maximum(), 100);
        // 27.5 fits one finished document of four plus a tenth of the second: (1 + 1/10) / 4 =
        // 27.5%.
        QCOMPARE(progress.percent(), 27.5);
        // After the run ends, the bar is not left busy.
        progress.runEnded();
        show();
        QVERIFY(!bar.busy());
    }
};

QTEST_MAIN(TestProgressBar)
#include "test_progress_bar.moc"
