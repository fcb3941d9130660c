/*
 * Tests the folder command PushButton4_Click through a Fixture that owns a temporary Tree, a
 * SettingsStore in its own temporary folder, a ScriptedPrompt, a FakeWindowPointer and the list
 * view. The prompt answers input and folder questions from queues. The command first asks for an
 * extension, proposing the stored one, then for a folder, starting at the stored one. It then
 * shows the hourglass while it walks the tree breadth-first and adds matches. The tests check
 * entry order, how typed extensions are cleaned or refused, the messages for no match and for
 * unreadable names, and that failed settings writes are reported while the add goes on.
 */
#include "common/app_title.h"
#include "common/settings_store.h"
#include "filelist/add_folder.h"
#include "filelist/file_list_view.h"

#include "fixtures.h"
#include "support/scripted_prompt.h"

#include <QTest>

using namespace folivane;
using folivane::testing::FakeWindowPointer;
using folivane::testing::ScriptedPrompt;
using folivane::testing::Tree;

class TestAddFolder : public QObject {
    Q_OBJECT

    struct Fixture {
        Tree tree;
        QTemporaryDir settingsDir;
        // Members are built in declaration order, so settingsDir exists before settings takes a
        // path inside it. Because of that folder, each Fixture starts with no stored Extension or
        // LastFolder.
        SettingsStore settings{settingsDir.filePath(QStringLiteral("folivane.ini"))};
        ScriptedPrompt prompt;
        FakeWindowPointer pointer;
        FileListView view;

        // Each question the command asks uses up one queued answer of its kind, and prompt.asked
        // records every question in order.
        void click() { PushButton4_Click(prompt, settings, pointer, view); }
        // Entries relative to the tree's root.
        QStringList entries() const
        {
            QStringList out;
            // Cuts the root and the '/' after it, so "<root>/sub/c.doc" compares as "sub/c.doc".
            for (int i = 1; i <= view.count(); ++i)
                out.append(view.entryText(i).mid(tree.root().size() + 1));
            return out;
        }
        // The kind of each question, in the order asked, such as "input", "browse" or "message".
        QStringList kinds() const
        {
            QStringList out;
            for (const auto &a : prompt.asked)
                out.append(a.kind);
            return out;
        }
    };

    // A small tree holding each kind of name the folder rules treat apart.
    static void fill(const Tree &tree)
    {
        // b.doc is created before a.doc, so the name order in the expected lists does not come
        // from creation order.
        tree.file(QStringLiteral("b.doc"));
        tree.file(QStringLiteral("a.doc"));
        tree.file(QStringLiteral("~$a.doc"));                     // Office lock file
        tree.file(QStringLiteral(".writable.doc"));               // hidden + archive
        tree.file(QStringLiteral(".readonly.doc"), false);        // hidden + read-only + archive
        tree.file(QStringLiteral("notes.txt"));
        tree.file(QStringLiteral("README"));
        tree.file(QStringLiteral("sub/c.doc"));
        // An upper-case name one level deeper tests both case-blind matching and breadth-first
        // order.
        tree.file(QStringLiteral("sub/deep/D.DOC"));
        tree.file(QStringLiteral("z/e.doc"));
        tree.file(QStringLiteral("what?/found.doc"));             // "?" is an ordinary character
        // sub/deep already exists from D.DOC; mkpath on an existing folder leaves it as it is.
        tree.folder(QStringLiteral("sub/deep"));
        // The expected lists name each file only once, so the walk does not go round through this
        // link.
        tree.link(QStringLiteral("sub/deep/back"), tree.root()); // a loop
    }

private slots:
    void initTestCase() { SetApplicationTitle(QStringLiteral("Folivane")); }

    void stopsAtTheExtensionPrompt_data()
    {
        QTest::addColumn<bool>("cancel");
        // Both a cancelled input box and an empty answer end the command before any folder
        // question.
        QTest::newRow("cancel") << true;
        QTest::newRow("empty answer") << false;
    }
    void stopsAtTheExtensionPrompt()
    {
        QFETCH(bool, cancel);
        Fixture f;
        // std::nullopt stands for Cancel, and an empty QString stands for OK with nothing typed.
        f.prompt.inputAnswers.push_back(cancel ? std::nullopt : std::optional<QString>(QString()));
        f.click();
        QCOMPARE(f.kinds(), QStringList{QStringLiteral("input")});
        QCOMPARE(f.prompt.asked.front().text,
                 QStringLiteral("Enter file extension to load:\r\r"
                                "(* for all files, txt for all txt files, doc for all doc files, etc.)"));
        QCOMPARE(f.prompt.asked.front().title, QStringLiteral("Folivane"));
        // With no Extension stored, "doc, docx" is proposed.
        QCOMPARE(f.prompt.lastProposed, QStringLiteral("doc, docx"));
        // Nothing is stored and the pointer is never set when the command stops here.
        QVERIFY(!f.settings.value(QStringLiteral("Extension")));
        QVERIFY(!f.settings.value(QStringLiteral("LastFolder")));
        QVERIFY(f.pointer.history.isEmpty());
    }

    void folderCancelKeepsTheExtension()
    {
        Fixture f;
        f.settings.SaveSetting(QStringLiteral("Extension"), QStringLiteral("rtf"));
        f.settings.SaveSetting(QStringLiteral("LastFolder"), QStringLiteral("/srv/docs"));
        // No folder answer is queued, so the folder dialog is cancelled.
        f.prompt.inputAnswers.push_back(QStringLiteral("txt"));
        f.click();
        QCOMPARE(f.prompt.lastProposed, QStringLiteral("rtf"));
        QCOMPARE(f.kinds(), (QStringList{QStringLiteral("input"), QStringLiteral("browse")}));
        QCOMPARE(f.prompt.asked.back().text, QStringLiteral("Please select folder:"));
        QCOMPARE(f.prompt.asked.back().title, QStringLiteral("/srv/docs")); // the initial folder
        // The extension is saved as soon as it is answered, so it survives the folder cancel.
        // LastFolder keeps its earlier value.
        QCOMPARE(f.settings.GetSetting(QStringLiteral("Extension"), {}), QStringLiteral("txt"));
        QCOMPARE(f.settings.GetSetting(QStringLiteral("LastFolder"), {}), QStringLiteral("/srv/docs"));
        QCOMPARE(f.view.count(), 0);
        QVERIFY(f.pointer.history.isEmpty());
    }

    void addsTheTreeBreadthFirst_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QStringList>("entries");
        // Root files come first, sorted with the leading dot before letters. Then come the
        // first-level folders sub, what? and z, then sub/deep. The lock file and .writable.doc
        // match but are left out, while .readonly.doc is kept.
        QTest::newRow("doc") << "doc"
                             << QStringList{".readonly.doc", "a.doc", "b.doc", "sub/c.doc", "what?/found.doc", "z/e.doc",
                                            "sub/deep/D.DOC"};
        // Matching ignores letter case, and the answer is stored as typed.
        QTest::newRow("letters in any case") << "DoC"
                                             << QStringList{".readonly.doc", "a.doc", "b.doc", "sub/c.doc", "what?/found.doc",
                                                            "z/e.doc", "sub/deep/D.DOC"};
        QTest::newRow("txt") << "txt" << QStringList{"notes.txt"};
        // "*" also takes files with no extension, such as README, but still leaves out the lock
        // file and .writable.doc.
        QTest::newRow("every file") << "*"
                                    << QStringList{".readonly.doc", "a.doc", "b.doc", "notes.txt", "README",
                                                   "sub/c.doc", "what?/found.doc", "z/e.doc", "sub/deep/D.DOC"};
        // No match gives an empty list, yet both settings are still stored.
        QTest::newRow("nothing matches") << "pdf" << QStringList{};
    }
    void addsTheTreeBreadthFirst()
    {
        QFETCH(QString, extension);
        QFETCH(QStringList, entries);
        Fixture f;
        fill(f.tree);
        f.prompt.inputAnswers.push_back(extension);
        f.prompt.folderAnswers.push_back(f.tree.root());
        f.click();
        QCOMPARE(f.entries(), entries);
        QCOMPARE(f.settings.GetSetting(QStringLiteral("Extension"), {}), extension);
        QCOMPARE(f.settings.GetSetting(QStringLiteral("LastFolder"), {}), f.tree.root());
        // The hourglass is set once and put back to Default once, in that order.
        QCOMPARE(f.pointer.history, (QList<PointerCode>{PointerCode::Hourglass, PointerCode::Default}));
        QVERIFY(f.prompt.errorReports().isEmpty());
    }

    // What people type for an extension: a dot, blanks, capitals, a list. The value stored is
    // the cleaned one.
    void extensionAnswersAreCleaned_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("entries");
        const QStringList docs{".readonly.doc", "a.doc", "b.doc", "sub/c.doc",
                               "what?/found.doc", "z/e.doc", "sub/deep/D.DOC"};
        // Cleaning strips a leading dot, blanks and a "*." prefix but keeps letter case.
        QTest::newRow("leading dot") << ".doc" << "doc" << docs;
        QTest::newRow("blanks") << " doc " << "doc" << docs;
        QTest::newRow("capitals") << "DOC" << "DOC" << docs;
        QTest::newRow("wildcard form") << "*.doc" << "doc" << docs;
        // A list may use ',' or ';' between items and is stored joined by ", ". Each file matching
        // any item is added once, in walk order.
        QTest::newRow("a list") << "doc, .TXT"
                                << "doc, TXT"
                                << QStringList{".readonly.doc", "a.doc", "b.doc", "notes.txt", "sub/c.doc",
                                               "what?/found.doc", "z/e.doc", "sub/deep/D.DOC"};
        // A repeated extension is stored once and does not add any file twice.
        QTest::newRow("a list twice naming one file") << "doc;doc" << "doc" << docs;
    }
    void extensionAnswersAreCleaned()
    {
        QFETCH(QString, answer);
        QFETCH(QString, stored);
        QFETCH(QStringList, entries);
        Fixture f;
        fill(f.tree);
        f.prompt.inputAnswers.push_back(answer);
        f.prompt.folderAnswers.push_back(f.tree.root());
        f.click();
        QCOMPARE(f.entries(), entries);
        QCOMPARE(f.settings.GetSetting(QStringLiteral("Extension"), {}), stored);
        QVERIFY(f.prompt.messages().isEmpty());
    }

    // A value that cannot be an extension is refused with a word, and is not proposed again.
    void badExtensionIsRefused_data()
    {
        QTest::addColumn<QString>("answer");
        // Each of these answers leaves no usable extension: one holds a separator, one is a lone
        // dot, and one is only separators.
        QTest::newRow("a path") << "docs/doc";
        QTest::newRow("only a dot") << ".";
        QTest::newRow("only separators") << " , ;";
    }
    void badExtensionIsRefused()
    {
        QFETCH(QString, answer);
        Fixture f;
        fill(f.tree);
        f.prompt.inputAnswers.push_back(answer);
        f.prompt.folderAnswers.push_back(f.tree.root());
        f.click();
        // The message follows the input straight away; the folder dialog is never shown although
        // an answer was queued.
        QCOMPARE(f.kinds(), (QStringList{QStringLiteral("input"), QStringLiteral("message")}));
        QVERIFY2(f.prompt.asked.back().text.contains(QStringLiteral("is not a file extension")),
                 qPrintable(f.prompt.asked.back().text));
        QVERIFY(!f.settings.value(QStringLiteral("Extension")));
        QCOMPARE(f.view.count(), 0);
    }

    // A folder without a matching file says so instead of nothing.
    void folderWithoutMatchesSaysSo()
    {
        Fixture f;
        fill(f.tree);
        // The message names each extension typed, joined by "or", together with the chosen folder.
        f.prompt.inputAnswers.push_back(QStringLiteral("pdf, odt"));
        f.prompt.folderAnswers.push_back(f.tree.root());
        f.click();
        QCOMPARE(f.view.count(), 0);
        const auto messages = f.prompt.messages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QStringLiteral("No file with the extension pdf or odt was found in %1 or its subfolders.")
                                       .arg(f.tree.root()));
        // The pointer is back at Default when the command ends.
        QCOMPARE(f.pointer.current, PointerCode::Default);
    }

    void namesThatAreNotTextAreReportedOnce()
    {
        Fixture f;
        f.tree.file(QStringLiteral("a.doc"));
        f.tree.nativeFile("bad\xff.doc");
        f.tree.nativeFile("~$bad\xff.doc");          // a lock file, left out as always
        f.tree.nativeFile("bad\xfe.txt");            // not asked for
        f.tree.nativeFile("sub/deeper\xe5/c.doc");   // a folder that cannot be entered
        f.tree.file(QStringLiteral("sub/d.doc"));
        f.prompt.inputAnswers.push_back(QStringLiteral("doc"));
        f.prompt.folderAnswers.push_back(f.tree.root());
        f.click();
        // Only files with text names are added. The lock file and the unasked .txt are not
        // reported.
        QCOMPARE(f.entries(), (QStringList{"a.doc", "sub/d.doc"}));
        const auto messages = f.prompt.messages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].title, QStringLiteral("Folivane"));
        QCOMPARE(messages[0].icon, Prompt::Icon::Warning);
        const QString root = f.tree.root();
        // Reported names follow "\r\r", one per "\r". Each byte that is not text appears as "\x"
        // and two capital hex digits, and the folder ends with '/'.
        QVERIFY2(messages[0].text.endsWith(QStringLiteral("\r\r") + root + QStringLiteral("/sub/deeper\\xE5/\r") + root
                                           + QStringLiteral("/bad\\xFF.doc")),
                 qPrintable(messages[0].text));
        // The window is no longer busy when the box shows.
        QCOMPARE(f.pointer.history, (QList<PointerCode>{PointerCode::Hourglass, PointerCode::Default}));
    }

    void sameFolderTwiceAddsEverythingTwice()
    {
        Fixture f;
        f.tree.file(QStringLiteral("a.doc"));
        // Each click uses up one input answer and one folder answer, so a pair is queued on every
        // pass.
        for (int i = 0; i < 2; ++i) {
            f.prompt.inputAnswers.push_back(QStringLiteral("doc"));
            f.prompt.folderAnswers.push_back(f.tree.root());
            f.click();
        }
        // The second walk adds a.doc again; entries already listed are not skipped.
        QCOMPARE(f.entries(), (QStringList{"a.doc", "a.doc"}));
    }

    void failedStepsAreReportedAndTheAddGoesOn()
    {
        Fixture f;
        f.tree.file(QStringLiteral("a.doc"));
        // A settings file whose folder is a plain file cannot be written.
        const QString blocker = f.settingsDir.filePath(QStringLiteral("not-a-folder"));
        // A plain file where the settings folder should be makes "<blocker>/folivane.ini"
        // impossible to write.
        QFile(blocker).open(QIODevice::WriteOnly);
        SettingsStore broken(blocker + QStringLiteral("/folivane.ini"));
        f.prompt.inputAnswers.push_back(QStringLiteral("doc"));
        f.prompt.folderAnswers.push_back(f.tree.root());
        // Called directly so the command uses the broken store instead of f.settings.
        PushButton4_Click(f.prompt, broken, f.pointer, f.view);

        const QStringList reports = f.prompt.errorReports();
        // Two error reports are expected, each naming the command and a different place in it.
        // After both, the files are still added and the pointer is restored.
        QCOMPARE(reports.size(), 2);
        QVERIFY(reports[0].contains(QStringLiteral("\r\nin Folivane2021/08/31.Form1.PushButton4_Click at line 100\r\r")));
        QVERIFY(reports[1].contains(QStringLiteral("\r\nin Folivane2021/08/31.Form1.PushButton4_Click at line 334\r\r")));
        QCOMPARE(f.entries(), QStringList{"a.doc"});
        QCOMPARE(f.pointer.current, PointerCode::Default);
    }
};

QTEST_MAIN(TestAddFolder)
#include "test_add_folder.moc"
