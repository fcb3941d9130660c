/*
 * Tests OpenFilesDialog, ChooseOnOpen and TypedNames. The tests drive a real QFileDialog: they
 * find its child widgets by their Qt object names ("fileNameEdit", "listView", "buttonBox"), type
 * and Ctrl-click in them, then press Open. OpenFilesDialog blocks in the dialog's modal loop, so
 * whenDialogOpens queues the steps on a zero-delay timer, and they run inside that loop. If Open
 * does not close the dialog, the steps reject it so that the call returns, and they set a flag
 * that the test checks afterwards. Each test gets a fresh Fixture tree holding a.doc, b.doc,
 * c.doc, sub/d.doc and sub/e.doc.
 */
#include "filelist/open_files_dialog.h"

#include "fixtures.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace folivane;
using folivane::testing::Tree;

namespace {

// Searches only the rows under the view's root index, which is the folder currently shown. It
// returns an invalid index while the name is not yet listed, and QTRY_VERIFY uses that to wait for
// the listing.
QModelIndex Row(QListView *list, const QString &name)
{
    const QAbstractItemModel *model = list->model();
    for (int r = 0; r < model->rowCount(list->rootIndex()); ++r) {
        const QModelIndex index = model->index(r, 0, list->rootIndex());
        if (index.data().toString() == name)
            return index;
    }
    return {};
}

} // namespace

class TestOpenFilesDialog : public QObject {
    Q_OBJECT

    struct Fixture {
        Tree tree;
        Fixture()
        {
            for (const char *name : {"a.doc", "b.doc", "c.doc", "sub/d.doc", "sub/e.doc"})
                tree.file(QString::fromLatin1(name));
        }
        Prompt::OpenFilesRequest request() const
        {
            // The braces fill the request in its declared order: the text "Add", two filters with
            // "Word Documents (*.do*)" first, and the tree's root as the starting folder.
            return {QStringLiteral("Add"), {QStringLiteral("Word Documents (*.do*)"), QStringLiteral("All Files (*.*)")},
                    tree.root()};
        }
    };

    // Acts on the dialog once it shows; "stuck" when Open leaves it open.
    static void whenDialogOpens(const std::function<void(QFileDialog *)> &act)
    {
        // A zero-delay timer fires only once an event loop runs, which here is the modal loop of
        // the dialog that OpenFilesDialog opens.
        QTimer::singleShot(0, [act] {
            // The check is retried until the modal widget is a file dialog; if it never appears,
            // the check returns from the lambda without acting.
            QTRY_VERIFY(qobject_cast<QFileDialog *>(QApplication::activeModalWidget()));
            act(qobject_cast<QFileDialog *>(QApplication::activeModalWidget()));
        });
    }
    static void type(QFileDialog *dialog, const QString &text, bool enter)
    {
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        // The key clicks below go to this edit box, which is given focus first.
        edit->setFocus();
        QTest::keyClicks(edit, text);
        // Return lets the dialog act on the typed path before anything is picked, for example by
        // entering a typed folder.
        if (enter)
            QTest::keyClick(edit, Qt::Key_Return);
    }
    static void ctrlClick(QFileDialog *dialog, const QString &name)
    {
        auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
        QVERIFY(list);
        // The list fills in after the dialog shows, so the test waits until the name has a row
        // before clicking on it.
        QTRY_VERIFY(Row(list, name).isValid());
        // The Control modifier adds the row to the selection instead of replacing it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, list->visualRect(Row(list, name)).center());
    }
    static bool open(QFileDialog *dialog)
    {
        dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Open)->click();
        // Reports whether Open closed the dialog. With a folder alone typed, Open enters that
        // folder and the dialog stays open.
        return !dialog->isVisible();
    }

private slots:
    void choiceOnOpen_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("enter");
        // A folder selected together with files inside it gives those files, and no folder is
        // entered.
        QTest::newRow("a folder and files") << QStringList{"sub", "sub/d.doc", "sub/e.doc"}
                                            << QStringList{"sub/d.doc", "sub/e.doc"} << "";
        QTest::newRow("files around a folder") << QStringList{"a.doc", "sub", "c.doc"} << QStringList{"a.doc", "c.doc"} << "";
        // An empty name stands for the tree's root, so the root and its subfolder "sub" lead to
        // entering "sub".
        QTest::newRow("a typed path's folders") << QStringList{"", "sub"} << QStringList{} << "sub";
        QTest::newRow("one folder") << QStringList{"sub"} << QStringList{} << "sub";
        // Empty expectations on both sides mean ChooseOnOpen decides nothing, and the dialog
        // handles Open itself.
        QTest::newRow("files only: the dialog's own way") << QStringList{"a.doc", "b.doc"} << QStringList{} << "";
        QTest::newRow("unrelated folders: the dialog's own way") << QStringList{"sub", "other"} << QStringList{} << "";
        QTest::newRow("a file that is gone: the dialog says so") << QStringList{"sub", "gone.doc"} << QStringList{} << "";
        QTest::newRow("nothing") << QStringList{} << QStringList{} << "";
    }
    void choiceOnOpen()
    {
        QFETCH(QStringList, selected);
        QFETCH(QStringList, files);
        QFETCH(QString, enter);
        Fixture f;
        f.tree.folder(QStringLiteral("other"));
        const auto full = [&](const QStringList &names) {
            QStringList out;
            for (const QString &name : names)
                out.append(name.isEmpty() ? f.tree.root() : f.tree.path(name));
            return out;
        };
        // ChooseOnOpen works on full paths, so each relative name is joined to the root first.
        const OpenChoice choice = ChooseOnOpen(full(selected));
        QCOMPARE(choice.files, full(files));
        // An empty "enter" cell expects a null QString, meaning no folder is entered.
        QCOMPARE(choice.enterFolder, enter.isEmpty() ? QString() : f.tree.path(enter));
    }

    void openTakesThePickedFiles_data()
    {
        // A folder name typed into the name box (with Return or not), then files picked with
        // Ctrl held, then Open.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enter");
        QTest::addColumn<QStringList>("picked");
        QTest::addColumn<QStringList>("chosen");
        QTest::newRow("files picked") << "" << false << QStringList{"a.doc", "c.doc"} << QStringList{"a.doc", "c.doc"};
        QTest::newRow("folder path and Return, then files in it")
            << "sub" << true << QStringList{"d.doc", "e.doc"} << QStringList{"sub/d.doc", "sub/e.doc"};
        QTest::newRow("folder path, then files beside it")
            << "sub" << false << QStringList{"a.doc", "c.doc"} << QStringList{"a.doc", "c.doc"};
    }
    void openTakesThePickedFiles()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enter);
        QFETCH(QStringList, picked);
        QFETCH(QStringList, chosen);
        Fixture f;
        bool stuck = false;
        whenDialogOpens([&](QFileDialog *dialog) {
            // OpenFilesDialog gives its dialog this object name; the test checks it to be sure it
            // is acting on the right dialog.
            QCOMPARE(dialog->objectName(), QStringLiteral("CommonDialog1"));
            if (!typed.isEmpty())
                type(dialog, f.tree.path(typed), enter);
            for (const QString &name : picked)
                ctrlClick(dialog, name);
            // Rejecting makes OpenFilesDialog return so the test does not block. The flag is
            // checked after the dialog has closed.
            if (!open(dialog)) {
                stuck = true;
                dialog->reject();
            }
        });
        const QStringList result = OpenFilesDialog(nullptr, f.request());
        QVERIFY2(!stuck, "Open left the dialog open");
        QStringList expected;
        for (const QString &name : chosen)
            expected.append(f.tree.path(name));
        QCOMPARE(result, expected);
    }

    // Names typed into the name box are the user's choice even where the active filter hides
    // them: here "Word Documents" hides f.odt, which used to be dropped without a word.
    void typedNamesHiddenByTheFilterAreKept()
    {
        Fixture f;
        f.tree.file(QStringLiteral("f.odt"));
        // Two quoted names in the name box; "f.odt" matches no "*.do*" pattern, so the active
        // filter does not list it.
        const QString typed = QStringLiteral("\"a.doc\" \"f.odt\"");
        bool stuck = false;
        whenDialogOpens([&](QFileDialog *dialog) {
            // Once the folder is listed, Qt selects the typed names it shows and takes that
            // selection over the typed names; the focus keeps the names in the box.
            auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
            QVERIFY(list);
            QTRY_VERIFY(Row(list, QStringLiteral("a.doc")).isValid());
            // setFocus has effect only in the active window, so the dialog is activated first and
            // the test waits until it is.
            dialog->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            edit->setFocus();
            QTRY_VERIFY(edit->hasFocus());
            // setText puts both names into the box at once, so Open receives the typed names as
            // they stand.
            edit->setText(typed);
            QCOMPARE(edit->text(), typed);
            if (!open(dialog)) {
                stuck = true;
                dialog->reject();
            }
        });
        const QStringList result = OpenFilesDialog(nullptr, f.request());
        QVERIFY2(!stuck, "Open left the dialog open");
        // Both typed files come back, including the one the active filter hides.
        QCOMPARE(result, (QStringList{f.tree.path(QStringLiteral("a.doc")), f.tree.path(QStringLiteral("f.odt"))}));
    }

    void typedNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("one name") << "report.odt" << QStringList{"report.odt"};
        // Quotes let a name contain a space: "b c.odt" stays a single name.
        QTest::newRow("quoted names") << "\"a.doc\" \"b c.odt\"" << QStringList{"a.doc", "b c.odt"};
        QTest::newRow("nothing") << "" << QStringList{};
    }
    void typedNames()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QCOMPARE(TypedNames(text), names);
    }

    void aFolderAloneIsEntered()
    {
        Fixture f;
        bool entered = false;
        whenDialogOpens([&](QFileDialog *dialog) {
            type(dialog, f.tree.path(QStringLiteral("sub")), false);
            // The typed folder alone makes Open keep the dialog open and enter that folder.
            QVERIFY(!open(dialog));
            // The folder counts as entered when the dialog shows "sub" and the name box has been
            // cleared.
            entered = dialog->directory().path() == f.tree.path(QStringLiteral("sub"))
                && dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text().isEmpty();
            ctrlClick(dialog, QStringLiteral("e.doc"));
            if (!open(dialog))
                dialog->reject();
        });
        // The file picked after entering "sub" comes back with its full path.
        QCOMPARE(OpenFilesDialog(nullptr, f.request()), QStringList{f.tree.path(QStringLiteral("sub/e.doc"))});
        QVERIFY(entered);
    }
};

// These tests show widgets, so they need a full application object.
QTEST_MAIN(TestOpenFilesDialog)
#include "test_open_files_dialog.moc"
