// What the window shows of a run besides its bar: each document's state on its list entry, and
// the end's offer to open the folder of the page images.
#include "app/document_states.h"
#include "run/run_summary.h"
#include "filelist/file_list_view.h"
#include "support/scripted_prompt.h"

#include <QApplication>
#include <QImage>
#include <QTest>

using namespace folivane;
using folivane::testing::ScriptedPrompt;
using Kind = DocumentState::Kind;

class TestRunStates : public QObject {
    Q_OBJECT
private slots:
    void stateTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("pageCount");
        QTest::addColumn<int>("written");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("text");
        QTest::newRow("waiting") << int(Kind::Waiting) << 0 << 0 << 0 << QString() << QStringLiteral("Waiting");
        QTest::newRow("opening") << int(Kind::Converting) << 0 << 0 << 0 << QString()
                                 << QStringLiteral("Converting: opening the document");
        QTest::newRow("converting") << int(Kind::Converting) << 3 << 12 << 0 << QString()
                                    << QStringLiteral("Converting page 3 of 12");
        QTest::newRow("one page") << int(Kind::Written) << 0 << 1 << 1 << QString() << QStringLiteral("1 page written");
        QTest::newRow("pages") << int(Kind::Written) << 0 << 12 << 12 << QString() << QStringLiteral("12 pages written");
        QTest::newRow("failed") << int(Kind::Failed) << 0 << 0 << 0 << QStringLiteral("The file is damaged.")
                                << QStringLiteral("Failed: The file is damaged.");
        QTest::newRow("failed after pages") << int(Kind::Failed) << 0 << 5 << 2 << QStringLiteral("Disk full.")
                                            << QStringLiteral("Failed (2 pages written): Disk full.");
        QTest::newRow("failed without a word") << int(Kind::Failed) << 0 << 0 << 0 << QString()
                                               << QStringLiteral("Failed: no page image was written.");
        QTest::newRow("stopped") << int(Kind::Stopped) << 2 << 5 << 0 << QString()
                                 << QStringLiteral("Stopped after page 2 of 5; its page images of this run were removed");
        QTest::newRow("not started") << int(Kind::NotStarted) << 0 << 0 << 0 << QString() << QStringLiteral("Not started");
    }
    void stateTexts()
    {
        QFETCH(int, kind);
        QFETCH(int, page);
        QFETCH(int, pageCount);
        QFETCH(int, written);
        QFETCH(QString, reason);
        QFETCH(QString, text);
        QCOMPARE(DocumentStateText({Kind(kind), page, pageCount, written, reason}), text);
        // Every state keeps the room of an icon, so that the paths stay in line as the run goes.
        QVERIFY(!DocumentStateIcon(Kind(kind)).isNull());
        // Only a waiting document, about to start, shows no symbol.
        const QImage image = DocumentStateIcon(Kind(kind)).pixmap(16, 16).toImage();
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = qAlpha(image.pixel(x, y)) > 0;
        QCOMPARE(drawn, Kind(kind) != Kind::Waiting);
    }

    // A drag swaps texts, and each document's state goes with its path; the list's own words,
    // its one column and its tooltip stay.
    void stateMovesWithItsEntry()
    {
        FileListView list;
        list.addColumn(QStringLiteral(" Word File(s)"));
        for (const char *name : {"/d/a.docx", "/d/b.docx", "/d/c.docx"})
            list.addEntry(QString::fromLatin1(name));
        list.markRunPlaces(3);
        list.addEntry(QStringLiteral("/d/later.docx"));
        ShowDocumentState(list, 1, {Kind::Written, 0, 1, 1, {}});
        ShowDocumentState(list, 3, {Kind::Failed, 0, 0, 0, QStringLiteral("Damaged.")});
        list.resize(520, 170);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));

        auto centre = [&](int position) { return list.visualItemRect(list.topLevelItem(position - 1)).center(); };
        auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
            QMouseEvent event(type, at, list.viewport()->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                              held, Qt::NoModifier);
            QCoreApplication::sendEvent(list.viewport(), &event);
        };
        mouse(QEvent::MouseButtonPress, centre(1), Qt::LeftButton);
        mouse(QEvent::MouseMove, centre(3), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, centre(3), {});
        QCOMPARE(list.entryText(1), QStringLiteral("/d/c.docx"));
        QCOMPARE(list.entryText(3), QStringLiteral("/d/a.docx"));
        QCOMPARE(list.entryState(1), QStringLiteral("Failed: Damaged."));
        QCOMPARE(list.entryState(3), QStringLiteral("1 page written"));
        QCOMPARE(list.positionOfRunPlace(1), 3);
        // Later news of a document finds it where it now is.
        ShowDocumentState(list, 2, {Kind::Written, 0, 4, 4, {}});
        QCOMPARE(list.entryState(2), QStringLiteral("4 pages written"));
        QCOMPARE(list.entryState(4), QString());
        QCOMPARE(list.columnCount(), 1);
        QCOMPARE(list.toolTip(), QStringLiteral("Drag and drop files here. Double-click item to remove it. "
                                                "Move | line to right and out of window to reveal full names."));

        // A removed document has no entry to show on; a new run starts every state over.
        list.removeEntry(1);
        QCOMPARE(list.positionOfRunPlace(3), 0);
        ShowDocumentState(list, 3, {Kind::Written, 0, 1, 1, {}});
        list.markRunPlaces(list.count());
        for (int position = 1; position <= list.count(); ++position)
            QCOMPARE(list.entryState(position), QString());
    }

    // The end offers the folder only when every page image the run kept is in it.
    void endOffersTheOneFolderOfThePages_data()
    {
        QTest::addColumn<QList<QStringList>>("written"); // per document
        QTest::addColumn<QString>("offered");
        QTest::newRow("one output folder") << QList<QStringList>{{"/out/a_1.png", "/out/a_2.png"}, {"/out/b_1.png"}}
                                           << QStringLiteral("/out/");
        QTest::newRow("beside documents of one folder")
            << QList<QStringList>{{"/docs/a_1.png"}, {}, {"/docs/b_1.png"}} << QStringLiteral("/docs/");
        // Opening one of them would hide where the rest went.
        QTest::newRow("beside documents of several folders")
            << QList<QStringList>{{"/docs/a_1.png"}, {"/docs/old/b_1.png"}, {"/docs/c_1.png"}} << QString();
        QTest::newRow("nothing written") << QList<QStringList>{{}, {}} << QString();
    }
    void endOffersTheOneFolderOfThePages()
    {
        QFETCH(QList<QStringList>, written);
        QFETCH(QString, offered);
        RunOutcome outcome;
        for (const QStringList &files : written)
            outcome.notePages(files);
        ScriptedPrompt prompt;
        prompt.openFolderAnswers = {true};
        ShowRunEnding(prompt, outcome, QStringLiteral("Folivane"));
        QVERIFY2(prompt.asked.first().text.startsWith(QStringLiteral("Done.")), qPrintable(prompt.asked.first().text));
        QCOMPARE(prompt.asked.first().folderOffered, offered);
        QCOMPARE(prompt.opened, offered.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl::fromLocalFile(offered)});
    }
};

QTEST_MAIN(TestRunStates)
#include "test_run_states.moc"
