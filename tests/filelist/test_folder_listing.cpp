/*
 * Checks the folder-listing helpers against a fresh temporary Tree in each test. It covers
 * wildcard matching, whether a path opens as a regular file, listing and sorting of matching
 * names, handing over raw names that are not valid text, attribute flags and root-folder
 * detection.
 */
#include "common/failure.h"
#include "filelist/file_attributes.h"
#include "filelist/folder_reading.h"
#include "filelist/folder_walk.h"
#include "filelist/list_folder_files.h"

#include "fixtures.h"

#include <QTest>

#include <sys/stat.h>

using namespace folivane;
using folivane::testing::Tree;

class TestFolderListing : public QObject {
    Q_OBJECT
private slots:
    // Matching ignores case, non-ASCII letters included. A star matches any run, empty or not, and
    // backtracks; a question mark needs exactly one character; "*.*" matches every name, even one
    // with no dot.
    void wildcard_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("matches");
        QTest::newRow("extension") << "a.doc" << "*.doc" << true;
        QTest::newRow("letters ignore case") << "REPORT.DOC" << "*.doc" << true;
        QTest::newRow("longer extension is another") << "a.docx" << "*.doc" << false;
        QTest::newRow("star inside") << "a.docx" << "*.do*" << true;
        QTest::newRow("question mark is one character") << "ab.txt" << "a?.txt" << true;
        QTest::newRow("question mark needs a character") << "a.txt" << "a?.txt" << false;
        QTest::newRow("star dot star takes names with a dot") << "a.b.c" << "*.*" << true;
        QTest::newRow("star dot star takes names without one") << "README" << "*.*" << true;
        QTest::newRow("star dot star takes dot-files") << ".profile" << "*.*" << true;
        QTest::newRow("backtracking") << "a.doc.doc" << "*.doc" << true;
        QTest::newRow("other scripts ignore case too") << "ÄRGER.DOC" << "ärger.doc" << true;
        QTest::newRow("no match") << "a.txt" << "*.doc" << false;
    }
    void wildcard()
    {
        QFETCH(QString, name);
        QFETCH(QString, pattern);
        QFETCH(bool, matches);
        QCOMPARE(MatchesWildcard(name, pattern), matches);
    }

    // True for a plain file, a read-only file and a link to a file; false for a folder, a dangling
    // link, a named pipe, a missing path and an empty string.
    void fileCanBeOpened()
    {
        Tree tree;
        const QString file = tree.file(QStringLiteral("a.doc"));
        const QString readOnly = tree.file(QStringLiteral("r.doc"), false);
        const QString folder = tree.folder(QStringLiteral("sub"));
        const QString goodLink = tree.link(QStringLiteral("link.doc"), file);
        const QString brokenLink = tree.link(QStringLiteral("broken.doc"), tree.path(QStringLiteral("gone")));
        const QString fifo = tree.path(QStringLiteral("pipe"));
        // mkfifo makes a named pipe with mode 0600; it exists but is not a regular file.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

        QVERIFY(FileCanBeOpened(file));
        QVERIFY(FileCanBeOpened(readOnly));
        QVERIFY(FileCanBeOpened(goodLink));
        QVERIFY(!FileCanBeOpened(folder));
        QVERIFY(!FileCanBeOpened(brokenLink));
        QVERIFY(!FileCanBeOpened(fifo));
        QVERIFY(!FileCanBeOpened(tree.path(QStringLiteral("missing.doc"))));
        QVERIFY(!FileCanBeOpened(QString()));
    }

    // Only regular files that match are listed, dot-files included. The folder "folder.doc", its
    // contents and the dangling link are left out. Names are sorted without regard to case, and a
    // trailing slash on the folder gives the same result.
    void listFolderFiles()
    {
        Tree tree;
        tree.file(QStringLiteral("b.doc"));
        tree.file(QStringLiteral("A.DOC"));
        tree.file(QStringLiteral(".hidden.doc"));
        tree.file(QStringLiteral("c.docx"));
        tree.file(QStringLiteral("notes"));
        tree.folder(QStringLiteral("folder.doc"));
        tree.file(QStringLiteral("folder.doc/inner.doc"));
        tree.link(QStringLiteral("dangling.doc"), tree.path(QStringLiteral("gone")));

        const QStringList docs{QStringLiteral(".hidden.doc"), QStringLiteral("A.DOC"), QStringLiteral("b.doc")};
        QCOMPARE(ListFolderFiles(tree.root(), QStringLiteral("*.doc")), docs);
        QCOMPARE(ListFolderFiles(tree.root() + u'/', QStringLiteral("*.doc")), docs);
        QCOMPARE(ListFolderFiles(tree.root(), QStringLiteral("*.*")),
                 (QStringList{QStringLiteral(".hidden.doc"), QStringLiteral("A.DOC"), QStringLiteral("b.doc"),
                              QStringLiteral("c.docx"), QStringLiteral("notes")}));
        QVERIFY(ListFolderFiles(tree.root(), QStringLiteral("*.pdf")).isEmpty());
        // A missing folder or an empty path gives an empty list rather than an error.
        QVERIFY(ListFolderFiles(tree.path(QStringLiteral("missing")), QStringLiteral("*.*")).isEmpty());
        QVERIFY(ListFolderFiles(QString(), QStringLiteral("*.*")).isEmpty());
    }

    void namesThatAreNotTextAreHandedOver()
    {
        Tree tree;
        tree.file(QStringLiteral("good.doc"));
        tree.nativeFile("bad\xff.doc");
        tree.nativeFile("bad\xfe.txt");      // does not match
        tree.nativeFolder("folder\xff.doc"); // not a file
        QList<QByteArray> unnamed;
        // The third argument collects the raw bytes of matching file names that are not valid
        // text; these names are kept out of the returned list. The non-matching file and the
        // folder do not appear in either.
        QCOMPARE(ListFolderFiles(tree.root(), QStringLiteral("*.doc"), &unnamed), QStringList{QStringLiteral("good.doc")});
        QCOMPARE(unnamed, QList<QByteArray>{QByteArray("bad\xff.doc")});
        // ExamineNative works from the raw path, so such files can still be examined.
        QCOMPARE(ExamineNative(tree.nativePath("bad\xff.doc")).attributes, int(AttrArchive));
        QVERIFY(ExamineNative(tree.nativePath("bad\xff.doc")).opensAsFile);
    }

    // Names compare case-folded, non-ASCII included. Names equal but for case keep an exact order
    // with uppercase first, and digits compare as text, so "10" sorts before "9".
    void nameOrder_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("letters without regard to case") << QStringList{"b", "C", "a"} << QStringList{"a", "b", "C"};
        QTest::newRow("equal but for case: exact order") << QStringList{"a", "A"} << QStringList{"A", "a"};
        QTest::newRow("other scripts fold too") << QStringList{QStringLiteral("Éclair"), QStringLiteral("éa")}
                                                << QStringList{QStringLiteral("éa"), QStringLiteral("Éclair")};
        QTest::newRow("digits before letters") << QStringList{"x", "10", "9"} << QStringList{"10", "9", "x"};
    }
    void nameOrder()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, sorted);
        SortNames(names);
        QCOMPARE(names, sorted);
    }

    // A leading dot gives Hidden, a non-writable file ReadOnly, a file Archive and a folder
    // Directory without Archive. A link to a folder is ReparsePoint plus Directory, and a missing
    // path throws Failure.
    void attributes()
    {
        Tree tree;
        QCOMPARE(FileAttributes(tree.file(QStringLiteral("plain.doc"))), int(AttrArchive));
        QCOMPARE(FileAttributes(tree.file(QStringLiteral(".dot.doc"))), AttrHidden | AttrArchive);
        QCOMPARE(FileAttributes(tree.file(QStringLiteral(".ro.doc"), false)), AttrReadOnly | AttrHidden | AttrArchive);
        QCOMPARE(FileAttributes(tree.folder(QStringLiteral(".cache"))), AttrHidden | AttrDirectory);
        QCOMPARE(FileAttributes(tree.folder(QStringLiteral("sub")) + u'/'), int(AttrDirectory));
        QCOMPARE(FileAttributes(tree.link(QStringLiteral("l"), tree.path(QStringLiteral("sub")))),
                 AttrReparsePoint | AttrDirectory);
        QVERIFY_THROWS_EXCEPTION(Failure, FileAttributes(tree.path(QStringLiteral("missing"))));

        // "/" and "//" count as the root; an ordinary folder and an empty string do not.
        QVERIFY(IsRootFolder(QStringLiteral("/")));
        QVERIFY(IsRootFolder(QStringLiteral("//")));
        QVERIFY(!IsRootFolder(tree.root()));
        QVERIFY(!IsRootFolder(QString()));
    }
};

QTEST_GUILESS_MAIN(TestFolderListing)
#include "test_folder_listing.moc"
