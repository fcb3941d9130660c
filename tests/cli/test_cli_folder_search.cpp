// The command line's folder search and arguments, without the engine.
#include "cli/cli_options.h"

#include "filelist/fixtures.h"
#include "support/scripted_prompt.h"

#include <QProcess>
#include <QTest>

using namespace folivane;
using folivane::testing::ScriptedPrompt;
using folivane::testing::Tree;

// Calls DocumentsInFolder and ParseCommandLine directly on trees made by the Tree fixture. Each
// test checks which documents are found and in what order, which names come back only as bytes,
// and what the prompt is told. Only the help test starts the built program.
class TestCliFolderSearch : public QObject {
    Q_OBJECT

    static QStringList relative(const Tree &tree, const QStringList &paths)
    {
        // Cuts the tree's root and one slash from each path so that rows can list expected names
        // relatively, for example /tmp/x/sub/B.doc under root /tmp/x gives sub/B.doc. A path
        // outside the root is kept whole, so a stray result shows as it is in the comparison.
        QStringList out;
        for (const QString &path : paths)
            out.append(path.startsWith(tree.root() + u'/') ? path.mid(tree.root().size() + 1) : path);
        return out;
    }

private slots:
    // Each row is one search rule: files feeds Tree, and found is the exact ordered list the
    // search must return, so order is checked as well as membership.
    void windowRules_data()
    {
        // Files to make ("ro:" makes one read-only), and the documents the search finds.
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("found");
        // Both "~" names are left out although their extensions are .docx and .doc.
        QTest::newRow("office lock files") << QStringList{"~$report.docx", "~WRL0001.doc", "report.docx"}
                                           << QStringList{"report.docx"};
        // A hidden file is found only when it is read-only: the writable .draft.doc is dropped and
        // the read-only .kept.doc is kept.
        QTest::newRow("writable hidden files") << QStringList{".draft.doc", "ro:.kept.doc"} << QStringList{".kept.doc"};
        // Extensions match whatever their case, and only the last suffix counts: f.docx.bak is not
        // a document, and neither is .pdf, .txt or a name with no dot.
        QTest::newRow("document extensions in any case")
            << QStringList{"a.DOC", "b.Odt", "c.rtf", "d.pdf", "e.txt", "f.docx.bak", "README"}
            << QStringList{"a.DOC", "b.Odt", "c.rtf"};
        // Expected order: the root's files first (a.doc before C.doc, ignoring case), then the
        // files of each first-level folder (sub before Sub2), and only then sub/deep.
        QTest::newRow("breadth first, names without regard to case")
            << QStringList{"sub/deep/z.doc", "sub/B.doc", "a.doc", "Sub2/c.doc", "C.doc"}
            << QStringList{"a.doc", "C.doc", "sub/B.doc", "Sub2/c.doc", "sub/deep/z.doc"};
        // Any character but "/" may name a folder here; none is left out.
        QTest::newRow("folders with control characters or \"?\"")
            << QStringList{"bad\001name/x.doc", "ok/y.doc", "what?/z.doc"}
            << QStringList{"bad\001name/x.doc", "ok/y.doc", "what?/z.doc"};
    }
    // Besides the found list, every row must leave unnamed empty and ask the prompt nothing, so
    // none of these names counts as unreadable or needs a question.
    void windowRules()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, found);
        Tree tree;
        for (const QString &file : files)
            file.startsWith(QStringLiteral("ro:")) ? tree.file(file.mid(3), false) : tree.file(file);
        ScriptedPrompt prompt;
        QList<QByteArray> unnamed;
        QCOMPARE(relative(tree, DocumentsInFolder(tree.root(), prompt, unnamed)), found);
        QVERIFY(unnamed.isEmpty());
        QVERIFY(prompt.asked.isEmpty());
    }

    // Folder a holds the only document, a/back links back to the root to make a loop, and b links
    // to a. The search must end and list one.doc exactly once, under a, so the loop is not walked
    // again and the linked folder is not searched a second time.
    void linkLoopsEndAndLinkedFoldersCountOnce()
    {
        Tree tree;
        tree.file(QStringLiteral("a/one.doc"));
        tree.link(QStringLiteral("a/back"), tree.root());
        tree.link(QStringLiteral("b"), tree.path(QStringLiteral("a")));
        ScriptedPrompt prompt;
        QList<QByteArray> unnamed;
        QCOMPARE(relative(tree, DocumentsInFolder(tree.root(), prompt, unnamed)), QStringList{"a/one.doc"});
    }

    // A folder whose name is not text is handed over once, with a trailing slash, and is not
    // entered, so its inner.doc appears nowhere. The expected unnamed list puts that folder before
    // the root's bad document.
    void namesThatAreNotTextAreHandedOver()
    {
        Tree tree;
        tree.file(QStringLiteral("good.doc"));
        tree.nativeFile("bad\xff.doc");
        tree.nativeFile("bad\xfe.txt"); // not a document: not missed
        tree.nativeFile("dir\xe9/inner.doc");
        ScriptedPrompt prompt;
        QList<QByteArray> unnamed;
        QCOMPARE(relative(tree, DocumentsInFolder(tree.root(), prompt, unnamed)), QStringList{"good.doc"});
        QCOMPARE(unnamed, (QList<QByteArray>{tree.nativePath("dir\xe9/"), tree.nativePath("bad\xff.doc")}));
    }

    // ParseCommandLine takes raw byte arguments: one loose file whose name is not text, and a
    // folder that holds another such file. Parsing still succeeds with status 0, keeps only good
    // and counts both names in leftOut.
    void argumentsThatAreNotTextAreReportedAndCounted()
    {
        Tree tree;
        const QString good = tree.file(QStringLiteral("docs/good.doc"));
        tree.nativeFile("docs/bad\xff.doc");
        const QByteArray loose = tree.nativeFile("loose\xfe.doc");
        ScriptedPrompt prompt;
        int status = -1;
        const auto options = ParseCommandLine({"folivane-cli", "--out", QFile::encodeName(tree.path(QStringLiteral("out"))),
                                               loose, QFile::encodeName(tree.path(QStringLiteral("docs")))},
                                              prompt, status);
        QVERIFY(options);
        QCOMPARE(status, 0);
        QCOMPARE(options->documents, QStringList{good});
        QCOMPARE(options->leftOut, 2);
        const auto messages = prompt.messages();
        QCOMPARE(messages.size(), 1);
        // There is one message, which ends with two carriage returns and then the names separated
        // by "\r". The loose argument comes before the folder's file, and each bad byte is written
        // as an escape.
        QVERIFY2(messages[0].text.endsWith(QStringLiteral("\r\r") + tree.root() + QStringLiteral("/loose\\xFE.doc\r")
                                           + tree.root() + QStringLiteral("/docs/bad\\xFF.doc")),
                 qPrintable(messages[0].text));
    }

    // An --out name that is not text makes parsing fail with status 2. No folder may exist under
    // the escaped spelling either.
    void anOutputFolderThatIsNotTextIsRefused()
    {
        Tree tree;
        const QString good = tree.file(QStringLiteral("good.doc"));
        ScriptedPrompt prompt;
        int status = -1;
        QVERIFY(!ParseCommandLine({"folivane-cli", "--out", tree.nativePath("out\xff"), QFile::encodeName(good)}, prompt, status));
        QCOMPARE(status, 2);
        QVERIFY(!QFile::exists(tree.path(QStringLiteral("out\\xFF"))));
    }

    // Starts the built folivane-cli with --help and allows it 30 seconds. It must exit with 0 and
    // print every listed phrase, so the help states each rule the tests above check.
    void helpStatesTheFolderRules()
    {
        QProcess cli;
        cli.start(QStringLiteral(FOLIVANE_BIN_DIR "/folivane-cli"), {QStringLiteral("--help")});
        QVERIFY2(cli.waitForFinished(30000), "folivane-cli --help did not end within 30 s");
        QCOMPARE(cli.exitCode(), 0);
        const QString help = QString::fromUtf8(cli.readAllStandardOutput());
        for (const char *rule : {"Add All Word", "breadth first", "without regard to case", "\"~\"", "hidden files",
                                 "cannot be read", "through links", "not valid UTF-8", "\\xNN"})
            QVERIFY2(help.contains(QLatin1String(rule)), rule);
    }
};

// Uses a QCoreApplication rather than a GUI application, so the tests need no display.
QTEST_GUILESS_MAIN(TestCliFolderSearch)
#include "test_cli_folder_search.moc"
