// The output folder a first start proposes: the desktop, else the pictures folder, else home.
#include "common/default_output_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace folivane;

// Points HOME and XDG_CONFIG_HOME at fresh temporary folders, so DefaultOutputFolder sees only the
// folders and the user-dirs.dirs file that each row builds, never the real account's.
class TestDefaultOutputFolder : public QObject {
    Q_OBJECT
private slots:
    void firstExisting_data()
    {
        QTest::addColumn<QStringList>("existing");   // folders made under home
        QTest::addColumn<QStringList>("files");      // plain files made under home
        QTest::addColumn<QString>("userDirs");       // the user's folder names (user-dirs.dirs); "" for none
        QTest::addColumn<QString>("expected");       // relative to home; "." for home
        QTest::newRow("desktop and pictures") << QStringList{"Desktop", "Pictures"} << QStringList{} << "" << "Desktop";
        QTest::newRow("no desktop") << QStringList{"Pictures"} << QStringList{} << "" << "Pictures";
        QTest::newRow("neither") << QStringList{} << QStringList{} << "" << ".";
        // A plain file called Desktop does not count: only an existing folder is chosen, so the
        // search moves on to Pictures.
        QTest::newRow("a file named Desktop") << QStringList{"Pictures"} << QStringList{"Desktop"} << "" << "Pictures";
        QTest::newRow("named by the user's folder names")
            << QStringList{"Schreibtisch", "Bilder", "Desktop"} << QStringList{}
            << "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n" << "Schreibtisch";
        // The named desktop is missing, yet a folder called Desktop exists: the expected pick is
        // the named pictures folder, so the plain name is no fallback once user-dirs.dirs names a
        // desktop.
        QTest::newRow("the user's desktop is missing")
            << QStringList{"Bilder", "Desktop"} << QStringList{}
            << "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n" << "Bilder";
    }
    void firstExisting()
    {
        QFETCH(QStringList, existing);
        QFETCH(QStringList, files);
        QFETCH(QString, userDirs);
        QFETCH(QString, expected);
        QTemporaryDir home;
        QTemporaryDir config;
        for (const QString &name : existing)
            QVERIFY(QDir(home.path()).mkpath(name));
        for (const QString &name : files) {
            QFile file(home.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        if (!userDirs.isEmpty()) {
            QFile file(config.filePath(QStringLiteral("user-dirs.dirs")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(userDirs.toUtf8());
        }
        // Both variables are restored before any comparison, because a failing QCOMPARE returns at
        // once and would otherwise leave later tests reading the temporary home.
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        const QString folder = DefaultOutputFolder();
        const QString text = DefaultOutputFolderText();
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);
        // cleanPath folds the "." row to the home path itself, so home.filePath(".") becomes just
        // the home folder; the text form is that same path with one trailing slash.
        const QString want = QDir::cleanPath(home.filePath(expected));
        QCOMPARE(folder, want);
        QCOMPARE(text, want + u'/');
    }

    // With no candidate that exists (an empty one and a missing path, both skipped),
    // FirstExistingFolder returns an empty string rather than any fallback.
    void noCandidateExists()
    {
        QCOMPARE(FirstExistingFolder({QString(), QStringLiteral("/no/such/folder")}), QString());
    }
};

QTEST_GUILESS_MAIN(TestDefaultOutputFolder)
#include "test_default_output_folder.moc"
