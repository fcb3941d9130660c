/*
 * Tests GetSubDirectories2016, which takes a list holding one start folder and appends the
 * subfolders found below it, each ending in "/". Each test builds a temporary Tree, walks it and
 * compares the list with the order expected: breadth first, level by level, with names in the
 * order ListFolderFiles gives files. The tests also cover links that lead back to known folders,
 * names that are not text, unreadable and missing folders, and the walk without recursion. Every
 * test passes a ScriptedPrompt, and most check that the walk never asked the user anything.
 */
#include "filelist/folder_walk.h"
#include "filelist/list_folder_files.h"

#include "fixtures.h"
#include "support/scripted_prompt.h"

#include <QAbstractEventDispatcher>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace folivane;
using folivane::testing::ScriptedPrompt;
using folivane::testing::Tree;

class TestFolderWalk : public QObject {
    Q_OBJECT

    // Walks from the tree's root and gives the set relative to it ("" for the root itself).
    static QStringList walk(const Tree &tree, ScriptedPrompt &prompt)
    {
        // The start folder carries a trailing slash, like every entry the walk adds, so stripping
        // root plus "/" turns the start itself into "".
        QStringList folders{tree.root() + u'/'};
        // True asks for the whole depth; withoutRecursionOneLevel passes false to get one level
        // only.
        GetSubDirectories2016(folders, true, prompt);
        QStringList relative;
        for (const QString &f : folders) {
            if (!f.startsWith(tree.root() + u'/'))
                return folders; // unexpected: show it whole
            // mid drops the root and its slash, so with root "/tmp/t" the entry "/tmp/t/a/a1/"
            // becomes "a/a1/".
            relative.append(f.mid(tree.root().size() + 1));
        }
        return relative;
    }

private slots:
    void breadthFirstLevelByLevel()
    {
        Tree tree;
        tree.folder(QStringLiteral("b/b1"));
        tree.folder(QStringLiteral("a/a1/deep"));
        tree.folder(QStringLiteral("a/a2"));
        tree.folder(QStringLiteral(".cache"));
        tree.file(QStringLiteral("a/file.doc"));
        ScriptedPrompt prompt;
        // Level one is ".cache/", "a/", "b/": the hidden folder is kept and a/file.doc is not
        // listed. Level two follows the order of its parents, and the single folder of level three
        // comes last.
        QCOMPARE(walk(tree, prompt),
                 (QStringList{"", ".cache/", "a/", "b/", "a/a1/", "a/a2/", "b/b1/", "a/a1/deep/"}));
        QVERIFY(prompt.asked.isEmpty());
    }

    // On Linux only "/" and NUL cannot be part of a name: a folder named with "?" or a control
    // character is as much the user's as any other, and its documents are found too.
    void foldersWithAnyCharacterAreEntered()
    {
        Tree tree;
        const QStringList names{QStringLiteral("bad\001name"), QStringLiteral("what?"), QStringLiteral("a\u0085b"),
                                QString::fromUtf8("Отчёты")};
        for (const QString &name : names)
            tree.folder(name + QStringLiteral("/child"));
        ScriptedPrompt prompt;
        const QStringList walked = walk(tree, prompt);
        // The root, plus each of the four names and its child: 1 + 2 * 4 = 9 entries.
        QCOMPARE(walked.size(), 1 + 2 * names.size());
        for (const QString &name : names) {
            // The name is printed with the failure, so the message shows which name was skipped.
            QVERIFY2(walked.contains(name + u'/'), qPrintable(name));
            QVERIFY2(walked.contains(name + QStringLiteral("/child/")), qPrintable(name));
        }
        QVERIFY(prompt.asked.isEmpty());
    }

    void linksAreFollowedButNoFolderTwice()
    {
        Tree tree;
        tree.folder(QStringLiteral("a/inner"));
        tree.link(QStringLiteral("a/inner/up"), tree.root());   // a loop back to the start
        tree.link(QStringLiteral("a/self"), tree.path(QStringLiteral("a")));
        tree.link(QStringLiteral("b"), tree.path(QStringLiteral("a"))); // a second way into a
        tree.folder(QStringLiteral("c"));
        tree.link(QStringLiteral("c/to-inner"), tree.path(QStringLiteral("a/inner")));
        ScriptedPrompt prompt;
        // Each folder appears once, under the path by which it was first reached. "b", "a/self",
        // "a/inner/up" and "c/to-inner" all lead to folders already in the set, so none of them
        // adds an entry.
        QCOMPARE(walk(tree, prompt), (QStringList{"", "a/", "c/", "a/inner/"}));
    }

    void subfoldersInTheOrderOfFileNames()
    {
        Tree tree;
        const QStringList names{QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("Éclair"), QStringLiteral("éa"),
                                QStringLiteral("a"), QStringLiteral("Zebra")};
        for (const QString &name : names) {
            tree.folder(QStringLiteral("folders/") + name);
            tree.file(QStringLiteral("files/") + name);
        }
        ScriptedPrompt prompt;
        // The walk starts from "folders/" itself and, without recursion, lists only its direct
        // children.
        QStringList folders{tree.path(QStringLiteral("folders/"))};
        GetSubDirectories2016(folders, false, prompt);
        QStringList walked;
        // mid(1) skips the start folder, and section(-2, -2) takes the last name of a path that
        // ends in "/", so ".../folders/Zebra/" gives "Zebra".
        for (const QString &folder : folders.mid(1))
            walked.append(folder.section(u'/', -2, -2));
        // One order for folders and files: letters without regard to case, in every script.
        QCOMPARE(walked, ListFolderFiles(tree.path(QStringLiteral("files")), QStringLiteral("*")));
        // "A" and "a" are equal without regard to case and appear in that order. "éa" comes before
        // "Éclair" because, once é and É are taken as equal, "a" sorts before "c".
        QCOMPARE(walked, (QStringList{"A", "a", "b", "Zebra", "éa", "Éclair"}));
    }

    void deepChainEachFolderLookedAtOnce()
    {
        // Every level of a deep chain, in order; the walk yields once per folder and once per
        // subfolder, and a walk that went over the deeper folders again at each level yields
        // far more often.
        constexpr int kDepth = 300;
        Tree tree;
        QString relative;
        for (int level = 0; level < kDepth; ++level)
            relative += QStringLiteral("d/");
        tree.folder(relative);
        QStringList expected{QString()};
        // left(2 * level) gives the prefixes "d/", "d/d/", and so on, one for each level of the
        // chain.
        for (int level = 1; level <= kDepth; ++level)
            expected.append(relative.left(2 * level));

        int yields = 0;
        // Each awake signal from the event dispatcher is counted as one time the walk handed
        // control back to the event loop.
        const auto counter = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake,
                                              [&] { ++yields; });
        ScriptedPrompt prompt;
        const QStringList walked = walk(tree, prompt);
        // The count stops here, so events handled during the comparisons below are not counted.
        QObject::disconnect(counter);
        QCOMPARE(walked, expected);
        // 301 folders, the root included, plus 300 subfolders gives 601.
        QCOMPARE(yields, 2 * kDepth + 1);
    }

    void namesThatAreNotTextAreHandedOver()
    {
        Tree tree;
        // nativeFolder takes raw bytes. These names contain bytes that do not form text, so they
        // cannot be held in a QString.
        tree.nativeFolder("ok/bad\xff/below");
        tree.nativeFolder("ok/also\xfe\xfd");
        tree.nativeFolder("fine");
        ScriptedPrompt prompt;
        QList<QByteArray> unnamed;
        QStringList folders{tree.root() + u'/'};
        // When this list is passed, folders whose names are not text are handed back here as
        // native paths instead of being entered.
        GetSubDirectories2016(folders, true, prompt, &unnamed);
        // "ok/bad\xff/below" appears in neither list, because its parent was handed over and never
        // entered.
        QCOMPARE(folders, (QStringList{tree.root() + u'/', tree.path(QStringLiteral("fine/")), tree.path(QStringLiteral("ok/"))}));
        QCOMPARE(unnamed, (QList<QByteArray>{tree.nativePath("ok/also\xfe\xfd/"), tree.nativePath("ok/bad\xff/")}));
        QVERIFY(prompt.asked.isEmpty());
    }

    void unreadableFolderIsLeftOutWithItsFiles()
    {
        // The superuser can read the folder even with mode 0, so the test could not fail for the
        // right reason.
        if (::geteuid() == 0)
            QSKIP("permissions do not stop the superuser");
        Tree tree;
        tree.folder(QStringLiteral("locked/below"));
        tree.folder(QStringLiteral("open"));
        ::chmod(QFile::encodeName(tree.path(QStringLiteral("locked"))).constData(), 0);
        ScriptedPrompt prompt;
        // The mode is restored before any QCOMPARE runs, because a failed comparison returns from
        // the test and would otherwise leave the folder locked.
        const QStringList set = walk(tree, prompt);
        ::chmod(QFile::encodeName(tree.path(QStringLiteral("locked"))).constData(), 0700);
        // The locked folder and "locked/below" are both absent, and the walk still goes on to
        // "open".
        QCOMPARE(set, (QStringList{"", "open/"}));
        QVERIFY(prompt.asked.isEmpty());
    }

    void missingStartFolderStays()
    {
        Tree tree;
        ScriptedPrompt prompt;
        QStringList folders{tree.path(QStringLiteral("missing/"))};
        GetSubDirectories2016(folders, true, prompt);
        // A start folder that does not exist stays as the list's only entry rather than being
        // removed.
        QCOMPARE(folders, QStringList{tree.path(QStringLiteral("missing/"))});
        QVERIFY(prompt.asked.isEmpty());
    }

    void withoutRecursionOneLevel()
    {
        Tree tree;
        tree.folder(QStringLiteral("a/a1"));
        ScriptedPrompt prompt;
        QStringList folders{tree.root() + u'/'};
        GetSubDirectories2016(folders, false, prompt);
        // "a/a1" is not listed: without recursion only the start folder's direct children are
        // added.
        QCOMPARE(folders, (QStringList{tree.root() + u'/', tree.path(QStringLiteral("a/"))}));
    }
};

// No widgets are needed here, so a GUI-less application object is enough.
QTEST_GUILESS_MAIN(TestFolderWalk)
#include "test_folder_walk.moc"
