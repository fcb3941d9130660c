// Page ranges as the command line takes them: parsing, membership, and the pages a document lacks.
#include "common/page_range.h"

#include <QTest>

using folivane::PageRange;

// Each valid row is checked four ways: its normal form, its membership over pages 1 to 12,
// beyond(3), and wantsFrom against that same membership string.
class TestPageRange : public QObject {
    Q_OBJECT
private slots:
    void parses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normal");    // empty: refused
        QTest::addColumn<QString>("wanted");    // pages 1..12 as a string of 0 and 1
        QTest::addColumn<QString>("beyond3");   // wanted pages a 3-page document lacks

        // beyond(n) lists the wanted pages past the last of n pages: for 2-4 and a 3-page document
        // only 4 is lacking, while an open span that starts within the document, as 2- does, lacks
        // nothing.
        QTest::newRow("one page") << "7" << "7" << "000000100000" << "7";
        QTest::newRow("closed range") << "2-4" << "2-4" << "011100000000" << "4";
        QTest::newRow("open range") << "10-" << "10-" << "000000000111" << "10-";
        QTest::newRow("open range from a page that exists") << "2-" << "2-" << "011111111111" << "";
        QTest::newRow("the issue's example") << "1-3,7,10-" << "1-3,7,10-" << "111000100111" << "7,10-";
        // The normal form sorts and merges: 1-2, 2-3, 4 and 5 join into 1-5, and a span of one
        // page is written as that page alone.
        QTest::newRow("unsorted and overlapping") << "5,1-2,2-3,4" << "1-5" << "111110000000" << "4-5";
        QTest::newRow("touching spans merge") << "1-2,3-4" << "1-4" << "111100000000" << "4";
        QTest::newRow("an open span swallows later ones") << "3-,5-9,20" << "3-" << "001111111111" << "";
        QTest::newRow("from the first page: every page") << "1-" << "1-" << "111111111111" << "";
        QTest::newRow("a single-page span") << "4-4" << "4" << "000100000000" << "4";

        QTest::newRow("empty") << "" << "" << "" << "";
        QTest::newRow("page zero") << "0" << "" << "" << "";
        QTest::newRow("backwards") << "5-2" << "" << "" << "";
        QTest::newRow("open at the start") << "-3" << "" << "" << "";
        QTest::newRow("words") << "first" << "" << "" << "";
        QTest::newRow("spaces") << "1, 2" << "" << "" << "";
        QTest::newRow("empty item") << "1,,2" << "" << "" << "";
        QTest::newRow("sign") << "+2" << "" << "" << "";
        QTest::newRow("two dashes") << "1-2-3" << "" << "" << "";
        // A page number past what the range can hold is refused, like any malformed item.
        QTest::newRow("too large") << "99999999999" << "" << "" << "";
    }
    void parses()
    {
        QFETCH(QString, text);
        QFETCH(QString, normal);
        QFETCH(QString, wanted);
        QFETCH(QString, beyond3);
        QString why;
        const auto range = PageRange::Parse(text, &why);
        if (normal.isEmpty()) {
            // A refused text yields no range and leaves a non-empty reason in why.
            QVERIFY2(!range, qPrintable(text));
            QVERIFY(!why.isEmpty());
            return;
        }
        QVERIFY2(range, qPrintable(why));
        QCOMPARE(range->toString(), normal);
        QString got;
        for (int page = 1; page <= 12; ++page)
            got += range->contains(page) ? u'1' : u'0';
        QCOMPARE(got, wanted);
        QCOMPARE(range->beyond(3), beyond3);
        // Nothing is wanted from a page on exactly when no later page is.
        for (int page = 1; page <= 12; ++page)
            QCOMPARE(range->wantsFrom(page), wanted.mid(page - 1).contains(u'1'));
    }

    // A default range wants every page from 1 with no upper limit and never page 0, and even a
    // document of no pages lacks none of it, so beyond(0) is empty.
    void everyPageByDefault()
    {
        const PageRange all;
        QVERIFY(all.isAll());
        QVERIFY(all.contains(1) && all.contains(100000));
        QVERIFY(!all.contains(0));
        QVERIFY(all.wantsFrom(5000));
        QCOMPARE(all.beyond(0), QString());
    }
};

QTEST_GUILESS_MAIN(TestPageRange)
#include "test_page_range.moc"
