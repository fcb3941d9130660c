/*
 * Qt Test cases for the path helpers: splitting a path into file name and folder at its last
 * forward slash, shortening runs of slashes, making relative paths absolute against the current
 * folder, telling files from folders, deleting files quietly or by force, and finding the
 * program's folder. Each table-driven slot has a `_data` slot that declares columns and rows, and
 * QFETCH in the test slot reads one row per run.
 */
#include "common/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace folivane;

class TestPaths : public QObject {
    Q_OBJECT
private slots:
    void fileNameOf_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        QTest::newRow("full path") << "/a/b.doc" << "b.doc" << "/a/";
        QTest::newRow("bare name") << "b.doc" << "b.doc" << "";
        // A trailing separator leaves an empty name and keeps the whole path, separator included,
        // as the folder.
        QTest::newRow("trailing separator") << "/a/" << "" << "/a/";
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("root") << "/" << "" << "/";
        // Only '/' splits, so the backslash stays inside the name.
        QTest::newRow("backslash is ordinary") << "/x/a\\b.doc" << "a\\b.doc" << "/x/";
    }
    void fileNameOf()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QCOMPARE(FileNameOf(path), name);
        QCOMPARE(FolderOf(path), folder);
    }

    void folderOfLongPath()
    {
        // Positions past 32,767 are ordinary positions here.
        const QString path = QStringLiteral("/") + QString(40000, u'a') + QStringLiteral("/x.doc");
        // The expected 40002 is the leading slash, the 40000 letters and the separator before the
        // name: the folder keeps its trailing slash.
        QCOMPARE(FolderOf(path).size(), 40002);
    }

    void normalizeSlashes_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("absolute stays") << "/home/u/a.doc" << "/home/u/a.doc";
        QTest::newRow("folder with trailing slash joined") << "/out//a" << "/out/a";
        // The expected outputs do not all shorten runs the same way: three or four slashes inside
        // a path become two, a leading run and a run of two become one.
        QTest::newRow("three in a row become two") << "a///b" << "a//b";
        QTest::newRow("four become two") << "a////b" << "a//b";
        QTest::newRow("leading run becomes one") << "///srv//x" << "/srv/x";
        QTest::newRow("only separators") << "////" << "/";
        QTest::newRow("relative") << "a//b/c" << "a/b/c";
    }
    void normalizeSlashes()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(NormalizeSlashes(in), out);
    }

    void absolutePath_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out"); // %CWD% stands for the current folder
        QTest::newRow("empty") << "" << "";
        QTest::newRow("absolute stays") << "/a/b.doc" << "/a/b.doc";
        QTest::newRow("bare name") << "x.doc" << "%CWD%/x.doc";
        QTest::newRow("subfolder") << "sub/x.doc" << "%CWD%/sub/x.doc";
        // The ".." is expected to stay in the result rather than being resolved.
        QTest::newRow("parent left to the file system") << "../x.doc" << "%CWD%/../x.doc";
    }
    void absolutePath()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        // Moving into a fresh temporary folder makes the current folder known, so %CWD% can be
        // filled in.
        QTemporaryDir dir;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        const QString absolute = AbsolutePath(in);
        // The current folder is read back from QDir after the switch, so the expected text uses
        // the same spelling of the folder that AbsolutePath saw.
        const QString cwd = QDir::currentPath();
        // The old folder is restored before QCOMPARE, because a failing QCOMPARE returns at once
        // and would leave the process inside a folder that is about to be deleted.
        QDir::setCurrent(previous);
        QCOMPARE(absolute, QString(out).replace(QStringLiteral("%CWD%"), cwd));
    }

    void existenceTests()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("f.doc"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(FileExists(file));
        // FileExists is expected to be true for a folder as well as a file, while IsFolder is true
        // only for an existing folder.
        QVERIFY(FileExists(dir.path()));
        QVERIFY(!FileExists(QString()));
        QVERIFY(!FileExists(dir.filePath(QStringLiteral("missing"))));
        QVERIFY(IsFolder(dir.path()));
        QVERIFY(!IsFolder(file));
        QVERIFY(!IsFolder(dir.filePath(QStringLiteral("missing"))));
        QVERIFY(!IsFolder(QString()));
    }

    void deleteQuietly()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("ro.png"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // With only owner read permission the file is read-only, yet DeleteFileQuietly is expected
        // to remove it.
        QFile::setPermissions(file, QFile::ReadOwner);
        DeleteFileQuietly(file);
        QVERIFY(!QFile::exists(file));
        DeleteFileQuietly(file);                                  // missing: no failure
        DeleteFileQuietly(dir.path());                            // a folder is not deleted
        QVERIFY(QDir(dir.path()).exists());
        // ForceDeleteFile on the now missing file must throw, unlike DeleteFileQuietly.
        QVERIFY_THROWS_EXCEPTION(std::exception, ForceDeleteFile(file));
    }

    void programFolderIsTheExecutablesFolder()
    {
        // The folder beside which the program looks for its engine, pointer and samples.
        const QString bin = QFileInfo(QStringLiteral(FOLIVANE_BIN_DIR)).canonicalFilePath();
        // Both comparisons pass only when the test executable runs from the build's bin folder,
        // since the canonical bin path and applicationDirPath must both equal ProgramFolder().
        QCOMPARE(ProgramFolder(), bin);
        QCOMPARE(ProgramFolder(), QCoreApplication::applicationDirPath());
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication, which applicationDirPath needs.
QTEST_GUILESS_MAIN(TestPaths)
#include "test_paths.moc"
