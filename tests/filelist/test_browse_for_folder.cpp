/*
 * Tests BrowseForFolderDialog, which shows a modal QFileDialog in Directory mode with the given
 * title and starting folder and returns the chosen path, or an empty string on cancel. The dialog
 * is answered by a zero-delay timer that fires inside the modal event loop. FolderDialogResult,
 * which shapes the chosen text, is tested apart.
 */
#include "filelist/browse_for_folder.h"

#include "fixtures.h"

#include <QApplication>
#include <QFileDialog>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace folivane;
using folivane::testing::Tree;

class TestBrowseForFolder : public QObject {
    Q_OBJECT

    struct Seen {
        QString title;
        QString directory;
        // mode starts at AnyFile, so Directory is seen only if the dialog itself set it.
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
    };

    // Opens the dialog and lets `answer` act as the user once it shows.
    static QString browse(const QString &initial, Seen &seen, const std::function<void(QFileDialog *)> &answer)
    {
        // The timer is queued before the dialog runs, so its callback fires inside the modal loop
        // while the dialog is the active modal widget. Capturing by reference relies on the
        // callback running before browse returns.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            seen = {dialog->windowTitle(), dialog->directory().absolutePath(), dialog->fileMode()};
            answer(dialog);
        });
        return BrowseForFolderDialog(nullptr, QStringLiteral("Please select folder:"), initial);
    }

private slots:
    void choosesAFolder()
    {
        Tree tree;
        const QString start = tree.folder(QStringLiteral("start"));
        const QString target = tree.folder(QStringLiteral("start/target"));
        Seen seen;
        const QString chosen = browse(start, seen, [&](QFileDialog *d) {
            d->selectFile(target);
            QMetaObject::invokeMethod(d, "accept");
        });
        QCOMPARE(seen.title, QStringLiteral("Please select folder:"));
        QCOMPARE(seen.directory, start);
        QCOMPARE(seen.mode, QFileDialog::Directory);
        // The chosen folder is returned as the full path that was selected.
        QCOMPARE(chosen, target);
    }

    void cancelGivesNothing()
    {
        Tree tree;
        Seen seen;
        QCOMPARE(browse(tree.root(), seen, [](QFileDialog *d) { d->reject(); }), QString());
    }

    void missingInitialFolderStillWorks()
    {
        Tree tree;
        const QString target = tree.folder(QStringLiteral("target"));
        Seen seen;
        const QString chosen = browse(tree.path(QStringLiteral("gone")), seen, [&](QFileDialog *d) {
            d->selectFile(target);
            QMetaObject::invokeMethod(d, "accept");
        });
        // A starting folder that does not exist is not where the dialog opens, yet a choice is
        // still returned.
        QVERIFY(seen.directory != tree.path(QStringLiteral("gone")));
        QCOMPARE(chosen, target);
    }

    void resultForm_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("result");
        QTest::newRow("folder") << "/home/u/docs" << "/home/u/docs";
        // A final separator is removed, except that the root "/" stays as it is.
        QTest::newRow("final separator") << "/home/u/docs/" << "/home/u/docs";
        QTest::newRow("root") << "/" << "/";
        // Cancel gives an empty string, which passes through unchanged.
        QTest::newRow("cancel") << "" << "";
    }
    void resultForm()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, result);
        QCOMPARE(FolderDialogResult(chosen), result);
    }
};

QTEST_MAIN(TestBrowseForFolder)
#include "test_browse_for_folder.moc"
