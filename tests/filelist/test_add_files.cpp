/*
 * Tests the "Add File(s)" command PushButton1_Click against a ScriptedPrompt that answers the
 * open-files dialog from a queue. The tests check the dialog's title and filters, that a cancel
 * adds nothing, and that chosen paths are appended in dialog order without dropping duplicates.
 * They also check the limit on the combined selection text: over it nothing is added and one
 * message is shown. QtFileDialogFilters, which rewrites filter patterns for Qt's dialog, is
 * checked separately.
 */
#include "common/app_title.h"
#include "filelist/add_files.h"
#include "filelist/file_list_view.h"

#include "support/scripted_prompt.h"

#include <QTest>

using namespace folivane;
using folivane::testing::ScriptedPrompt;

class TestAddFiles : public QObject {
    Q_OBJECT

    static QStringList texts(const FileListView &view)
    {
        QStringList out;
        // The view numbers its entries from 1 to count(), so the loop bound is inclusive.
        for (int i = 1; i <= view.count(); ++i)
            out.append(view.entryText(i));
        return out;
    }

private slots:
    // Set once for the whole test, because message boxes are expected to carry this title.
    void initTestCase() { SetApplicationTitle(QStringLiteral("Folivane")); }

    void dialogIsAskedForEveryDocumentTypeFirst()
    {
        // No answer is queued, so the scripted open-files dialog behaves as cancelled.
        ScriptedPrompt prompt;
        FileListView view;
        PushButton1_Click(prompt, view);
        QCOMPARE(prompt.lastOpenFiles.title, QStringLiteral("Add File(s) - Use Ctrl & Shift to select multiple files"));
        // Every type the engine reads first (.odt and .rtf are not hidden), then Word's own
        // filter, then every file.
        QCOMPARE(prompt.lastOpenFiles.filters,
                 (QStringList{QStringLiteral("All Documents (*.doc *.docx *.docm *.dot *.dotx *.dotm *.odt *.ott *.fodt "
                                             "*.rtf *.sxw *.wpd *.wps)"),
                              QStringLiteral("Word Documents (*.do*)"), QStringLiteral("All Files (*.*)")}));
        // Cancel adds nothing and says nothing.
        QCOMPARE(view.count(), 0);
        // asked holds only the open-files question, so no message box followed the cancel.
        QCOMPARE(prompt.asked.size(), 1);
    }

    void qtFiltersShowEveryFileForAllFiles()
    {
        // Each "*.ext" pattern becomes a bracket pattern matching either letter case, so "do"
        // becomes "[dD][oO]". "*.*" becomes "*", so files without an extension are shown too.
        QCOMPARE(QtFileDialogFilters({QStringLiteral("Word Documents (*.do*)"), QStringLiteral("All Files (*.*)")}),
                 (QStringList{QStringLiteral("Word Documents (*.[dD][oO]*)"), QStringLiteral("All Files (*)")}));
        // Patterns inside one filter are rewritten one by one, and a filter with no pattern list
        // passes through unchanged.
        QCOMPARE(QtFileDialogFilters({QStringLiteral("Mixed (*.txt *.*)"), QStringLiteral("No patterns")}),
                 (QStringList{QStringLiteral("Mixed (*.[tT][xX][tT] *)"), QStringLiteral("No patterns")}));
    }

    void addsInDialogOrder_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QStringList>("after");
        // The path is added exactly as given, doubled separator and blank included.
        QTest::newRow("one file as given")
            << QStringList{} << QStringList{"/d//My Doc.doc"} << QStringList{"/d//My Doc.doc"};
        QTest::newRow("several, any type")
            << QStringList{} << QStringList{"/d/b.doc", "/d/a.pdf", "/d/c"}
            << QStringList{"/d/b.doc", "/d/a.pdf", "/d/c"};
        QTest::newRow("root folder joins with one separator")
            << QStringList{} << QStringList{"/a.doc", "/b.doc", "/c.doc"} << QStringList{"/a.doc", "/b.doc", "/c.doc"};
        // Duplicates are kept: a listed file chosen again appears twice.
        QTest::newRow("already listed files come again")
            << QStringList{"/d/a.doc"} << QStringList{"/d/a.doc", "/d/b.doc"}
            << QStringList{"/d/a.doc", "/d/a.doc", "/d/b.doc"};
    }
    void addsInDialogOrder()
    {
        QFETCH(QStringList, present);
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, after);
        ScriptedPrompt prompt;
        prompt.openFilesAnswers.push_back(chosen);
        FileListView view;
        for (const QString &p : present)
            view.addEntry(p);
        PushButton1_Click(prompt, view);
        QCOMPARE(texts(view), after);
        QVERIFY(prompt.messages().isEmpty());
    }

    void selectionTextLimit_data()
    {
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<bool>("fits");
        // Folder "/dd" (3), then per file one separator and the name.
        const QString name14998(14998, u'n');
        // With folder "/d" (2 characters), the text is 2 + 2 × (1 + 14998) = 30000, which still
        // fits.
        QTest::newRow("exactly 30000") << QStringList{"/d/" + name14998, "/d/" + name14998} << true;
        // One more letter in the folder raises the total to 3 + 29998 = 30001, which is refused.
        QTest::newRow("30001") << QStringList{"/dd/" + name14998, "/dd/" + name14998} << false;
        // A single path of 1 + 30000 = 30001 characters is over the limit as well.
        QTest::newRow("one path of 30001") << QStringList{"/" + QString(30000, u'n')} << false;
        QStringList many;
        // Names are zero-padded to four digits, as in report-0042.doc. The folder
        // "/home/user/Documents" (20) plus 3000 × (1 + 15) gives 48020 characters.
        for (int i = 0; i < 3000; ++i)
            many.append(QStringLiteral("/home/user/Documents/report-%1.doc").arg(i, 4, 10, QChar(u'0')));
        QTest::newRow("3000 files") << many << false;
    }
    void selectionTextLimit()
    {
        QFETCH(QStringList, chosen);
        QFETCH(bool, fits);
        ScriptedPrompt prompt;
        prompt.openFilesAnswers.push_back(chosen);
        FileListView view;
        PushButton1_Click(prompt, view);
        // When the selection fits, every chosen file is added and no message is shown.
        if (fits) {
            QCOMPARE(view.count(), chosen.size());
            QVERIFY(prompt.messages().isEmpty());
            return;
        }
        // Over the limit, nothing at all is added. The single message uses "\r\r" as its paragraph
        // break and carries no icon.
        QCOMPARE(view.count(), 0);
        const auto messages = prompt.messages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.front().text, QStringLiteral("You've selected too many files to add.\r\r"
                                                       "Please try adding via the \"Add All\" button."));
        QCOMPARE(messages.front().title, QStringLiteral("Folivane"));
        QCOMPARE(messages.front().icon, Prompt::Icon::None);
    }
};

QTEST_MAIN(TestAddFiles)
#include "test_add_files.moc"
