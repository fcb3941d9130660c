// The page-granular selection: moves and cuts as the page export makes them, no engine.
#include "word/page_selection.h"

#include <QTest>

using folivane::word::PageSelection;

// Registers std::vector<int> so the data rows can carry the expected page lists.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// A script of moves: "e" extend to end, "gN" go to remaining page N, "uN" extend up N lines,
// "c" cut, "pN" set the page count to N.
void Play(PageSelection &s, const QString &script)
{
    for (const QString &move : script.split(u' ', Qt::SkipEmptyParts)) {
        // For one-letter moves such as "e" or "c", mid(1) is empty and gives 0, which those moves
        // do not use.
        const int n = move.mid(1).toInt();
        switch (move.front().toLatin1()) {
        case 'e': s.extendToEnd(); break;
        case 'g': s.goToPage(n); break;
        case 'u': s.extendUp(n); break;
        case 'c': s.cut(); break;
        case 'p': s.setPageCount(n); break;
        // QFAIL returns from Play, so moves after an unknown one are not played.
        default: QFAIL(qPrintable(QStringLiteral("unknown move ") + move));
        }
    }
}

} // namespace

class TestPageSelection : public QObject {
    Q_OBJECT
private slots:
    void moves_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<std::vector<int>>("selected");
        QTest::addColumn<int>("remaining");

        QTest::newRow("insertion point at the start") << "p3" << std::vector<int>{} << 3;
        QTest::newRow("end key takes everything") << "p3 e" << std::vector<int>{1, 2, 3} << 3;
        // u200 reaches past any page, so from the start of page 2 it selects everything before it.
        QTest::newRow("go to page 2, up: the first page") << "p3 g2 u200" << std::vector<int>{1} << 3;
        QTest::newRow("one line up from a page start is a page") << "p3 g3 u1" << std::vector<int>{2} << 3;
        QTest::newRow("up never passes the start") << "p3 g3 u200 u200" << std::vector<int>{1, 2} << 3;
        QTest::newRow("go to past the end: the end") << "p3 g9 u1" << std::vector<int>{3} << 3;
        // Pages keep their first numbers: after page 1 is cut, g2 goes to the second remaining
        // page, page 3, and u200 selects back to page 2.
        QTest::newRow("after a cut the next page is first") << "p3 g2 u200 c g2 u200" << std::vector<int>{2} << 2;
        // Cuts page 1, then page 2, leaving page 3 alone for the end key.
        QTest::newRow("the export's three passes") << "p3 g2 u200 c g2 u200 c e" << std::vector<int>{3} << 1;
        QTest::newRow("everything cut: nothing left") << "p3 e c e" << std::vector<int>{} << 0;
        QTest::newRow("no pages: end selects nothing") << "p0 e" << std::vector<int>{} << 0;
        // The new count includes the page already cut: p5 after one cut leaves 4 remaining, and g2
        // still lands on page 3.
        QTest::newRow("a recount keeps what was cut") << "p3 g2 u200 c p5 g2 u200" << std::vector<int>{2} << 4;
        // p3 after one cut of five leaves pages 2 and 3, so e selects exactly those.
        QTest::newRow("a smaller recount forgets pages past it") << "p5 g2 u200 c p3 e" << std::vector<int>{2, 3} << 2;
        QTest::newRow("negative lines move nothing") << "p3 g2 u-4" << std::vector<int>{} << 3;
    }
    void moves()
    {
        QFETCH(QString, script);
        QFETCH(std::vector<int>, selected);
        QFETCH(int, remaining);
        PageSelection s;
        Play(s, script);
        QCOMPARE(s.selectedPages(), selected);
        QCOMPARE(s.remainingCount(), remaining);
    }

    // The cut leaves an insertion point where the cut pages began.
    void cutCollapsesAtItsStart()
    {
        PageSelection s;
        Play(s, QStringLiteral("p4 g3 u1"));
        // Before the cut the selection runs from anchor 2 to active 1; afterwards both ends sit at
        // the lower one.
        QCOMPARE(s.anchor(), 2);
        QCOMPARE(s.active(), 1);
        s.cut();
        QCOMPARE(s.anchor(), 1);
        QCOMPARE(s.active(), 1);
        QVERIFY(s.selectedPages().empty());
    }
};

// Only a QCoreApplication is needed; no window is created.
QTEST_GUILESS_MAIN(TestPageSelection)
#include "test_page_selection.moc"
