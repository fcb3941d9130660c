/*
 * Checks how QtPrompt turns each kind of question into a real Qt dialog and returns the user's
 * answer. Every prompt call blocks in the dialog's own event loop, so each test first queues a
 * check with WhenDialogOpens and then makes the call. The queued check finds the active modal
 * widget, verifies its title, text, icon, buttons and check boxes, and closes it by a click or a
 * key. A failed QVERIFY inside the check only leaves the lambda, so several tests set a flag at
 * its end and verify that flag after the prompt returns.
 */
#include "app/qt_prompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace folivane;

namespace {

// Runs the check on the dialog that the prompt opens, then lets it answer.
void WhenDialogOpens(const std::function<void(QWidget *)> &act)
{
    // A zero-delay single shot runs the check from the event loop, that is, once the prompt's
    // modal loop is running; it must be queued before the blocking prompt call.
    QTimer::singleShot(0, [act] {
        // QTRY_VERIFY keeps processing events until the dialog becomes the active modal widget or
        // its timeout runs out.
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        act(QApplication::activeModalWidget());
    });
}

} // namespace

class TestQtPrompt : public QObject {
    Q_OBJECT
private slots:
    void message_data()
    {
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("expectedIcon");
        QTest::newRow("plain") << int(Prompt::Icon::None) << int(QMessageBox::NoIcon);
        QTest::newRow("warning") << int(Prompt::Icon::Warning) << int(QMessageBox::Warning);
    }
    void message()
    {
        QFETCH(int, icon);
        QFETCH(int, expectedIcon);
        QtPrompt prompt;
        bool checked = false;
        WhenDialogOpens([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            QCOMPARE(box->windowTitle(), QStringLiteral("Title"));
            // Old-style line breaks show as line breaks.
            QCOMPARE(box->text(), QStringLiteral("Disk full\nin Form1 at line 100\n\nPlease <b>email</b>"));
            // Plain text format keeps "<b>" visible as written.
            QCOMPARE(box->textFormat(), Qt::PlainText);
            QCOMPARE(int(box->icon()), expectedIcon);
            QCOMPARE(box->buttons().size(), 1);
            QCOMPARE(box->standardButton(box->buttons().front()), QMessageBox::Ok);
            checked = true;
            box->buttons().front()->click();
        });
        // The input uses "\r\n" and bare "\r"; both must become "\n", so "\r\r" gives a blank
        // line.
        prompt.message(QStringLiteral("Disk full\r\nin Form1 at line 100\r\rPlease <b>email</b>"), QStringLiteral("Title"),
                       Prompt::Icon(icon));
        // The flag proves the whole check ran, since a failure inside the lambda does not end this
        // test function by itself.
        QVERIFY(checked);
    }

    // A failure report during a run offers to go on without stopping at the next failures.
    void failureReportOffersToGoOn_data()
    {
        QTest::addColumn<bool>("offer");
        QTest::addColumn<bool>("tick");
        QTest::newRow("outside a run: no check box") << false << false;
        QTest::newRow("in a run, left clear") << true << false;
        QTest::newRow("in a run, ticked") << true << true;
    }
    void failureReportOffersToGoOn()
    {
        QFETCH(bool, offer);
        QFETCH(bool, tick);
        QtPrompt prompt;
        bool checked = false;
        WhenDialogOpens([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            QCOMPARE(box->windowTitle(), QStringLiteral("Application Error"));
            QCOMPARE(box->icon(), QMessageBox::Warning);
            QCOMPARE(box->text(), QStringLiteral("Cannot open\nin Form1 at line 128"));
            QCOMPARE(box->checkBox() != nullptr, offer);
            if (offer) {
                QCOMPARE(box->checkBox()->text(), QStringLiteral("Do not stop for further errors in this run"));
                // The box starts unticked in every row.
                QVERIFY(!box->checkBox()->isChecked());
                box->checkBox()->setChecked(tick);
            }
            checked = true;
            box->buttons().front()->click();
        });
        // The first of the three strings is the shown text and the second the title, as checked
        // above; the returned value is the check box state, false when none was offered.
        const bool ticked = prompt.reportFailure(
            {QStringLiteral("Cannot open\r\nin Form1 at line 128"), QStringLiteral("Application Error"), QStringLiteral("Cannot open")},
            offer);
        QVERIFY(checked);
        QCOMPARE(ticked, tick);
    }

    void question_data()
    {
        QTest::addColumn<int>("press");
        QTest::newRow("yes") << int(QMessageBox::Yes);
        QTest::newRow("no") << int(QMessageBox::No);
    }
    void question()
    {
        QFETCH(int, press);
        QtPrompt prompt;
        WhenDialogOpens([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            QCOMPARE(box->icon(), QMessageBox::NoIcon);
            QCOMPARE(box->buttons().size(), 2);
            QVERIFY(box->button(QMessageBox::Yes) && box->button(QMessageBox::No));
            // askYesNo must return true only for a Yes click.
            box->button(QMessageBox::StandardButton(press))->click();
        });
        QCOMPARE(prompt.askYesNo(QStringLiteral("Open the folder?"), QStringLiteral("Folivane")), press == QMessageBox::Yes);
    }

    // The running-office question carries "Do not ask again"; the answer and the tick come back.
    void questionWithCheckBox_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("tick");
        QTest::newRow("yes, ticked") << true << true;
        QTest::newRow("yes") << true << false;
        QTest::newRow("no, ticked") << false << true;
    }
    void questionWithCheckBox()
    {
        QFETCH(bool, yes);
        QFETCH(bool, tick);
        QtPrompt prompt;
        WhenDialogOpens([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            QCOMPARE(box->text(), QStringLiteral("Go on?\n\nReally?"));
            QCOMPARE(box->buttons().size(), 2);
            QVERIFY(box->checkBox());
            // The check box is found by the object name DoNotAskAgain and shows the text passed as
            // kDoNotAskAgainText.
            QCOMPARE(box->checkBox()->objectName(), QStringLiteral("DoNotAskAgain"));
            QCOMPARE(box->checkBox()->text(), QStringLiteral("Do not ask again"));
            QVERIFY(!box->checkBox()->isChecked());
            box->checkBox()->setChecked(tick);
            // The answer and the tick are set independently, and each tested combination must come
            // back unchanged.
            box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        const Prompt::CheckedAnswer answer =
            prompt.askYesNoWithCheck(QStringLiteral("Go on?\r\n\r\nReally?"), QStringLiteral("Folivane"), Prompt::kDoNotAskAgainText);
        QCOMPARE(answer.yes, yes);
        QCOMPARE(answer.ticked, tick);
    }

    // The end of a run: OK, and a button that opens the folder when there is one; Enter and
    // Escape only close the box.
    void messageOfferingFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("press"); // "open", "ok", "enter", "escape"
        QTest::addColumn<bool>("opens");
        QTest::newRow("open") << QStringLiteral("/out/") << QStringLiteral("open") << true;
        QTest::newRow("OK") << QStringLiteral("/out/") << QStringLiteral("ok") << false;
        QTest::newRow("Enter") << QStringLiteral("/out/") << QStringLiteral("enter") << false;
        QTest::newRow("Escape") << QStringLiteral("/out/") << QStringLiteral("escape") << false;
        QTest::newRow("no folder") << QString() << QStringLiteral("ok") << false;
    }
    void messageOfferingFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QString, press);
        QFETCH(bool, opens);
        QtPrompt prompt;
        WhenDialogOpens([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            QCOMPARE(box->text(), QStringLiteral("Done."));
            // The extra button is found by object name and exists only when a folder is given; its
            // tooltip shows that folder.
            auto *open = box->findChild<QAbstractButton *>(QStringLiteral("OpenFolder"));
            QCOMPARE(open != nullptr, !folder.isEmpty());
            QCOMPARE(box->buttons().size(), folder.isEmpty() ? 1 : 2);
            if (open) {
                QCOMPARE(open->text(), QStringLiteral("Open Folder"));
                QCOMPARE(open->toolTip(), folder);
            }
            // The row without a folder always presses "ok", so open is never used while null.
            if (press == u"open")
                open->click();
            else if (press == u"ok")
                box->button(QMessageBox::Ok)->click();
            else
                QTest::keyClick(box, press == u"enter" ? Qt::Key_Return : Qt::Key_Escape);
        });
        // The call returns true only when Open Folder was clicked.
        QCOMPARE(prompt.messageOfferingFolder(QStringLiteral("Done."), QStringLiteral("Folivane"), Prompt::Icon::None, folder), opens);
    }

    // The end of a run with many failures fits a small screen (1024x700 at scale 2 leaves 350
    // pixels of height): its first lines in the box, all of it in the scrollable details.
    void longTextFitsASmallScreen()
    {
        QStringList lines{QStringLiteral("Finished with errors: 0 documents converted, 40 failed."), QString(), QStringLiteral("Failed:")};
        for (int i = 1; i <= 40; ++i)
            lines << QStringLiteral("/home/user/documents/report %1.docx: The file is damaged and cannot be read.").arg(i);
        // Forty-three lines joined with "\r\n", far taller than the height limit checked below if
        // shown in full.
        const QString text = lines.join(QStringLiteral("\r\n"));
        QtPrompt prompt;
        WhenDialogOpens([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            // The box must stay within 350 pixels in height, while the full list remains reachable
            // in the details.
            QVERIFY2(box->height() <= 350, qPrintable(QString::number(box->height())));
            QVERIFY(box->text().startsWith(lines.first()));
            QVERIFY(box->detailedText().contains(lines.last()));
            box->button(QMessageBox::Ok)->click();
        });
        prompt.messageOfferingFolder(text, QStringLiteral("Folivane"), Prompt::Icon::Warning, QStringLiteral("/out/"));
    }

    void input()
    {
        QtPrompt prompt;
        WhenDialogOpens([](QWidget *w) {
            auto *dialog = qobject_cast<QInputDialog *>(w);
            QVERIFY(dialog);
            // The third argument of input() prefills the text field.
            QCOMPARE(dialog->textValue(), QStringLiteral("doc"));
            dialog->setTextValue(QStringLiteral("docx"));
            dialog->accept();
        });
        QCOMPARE(prompt.input(QStringLiteral("Extension?"), QStringLiteral("Folivane"), QStringLiteral("doc")),
                 std::optional<QString>(QStringLiteral("docx")));
        // Rejecting the dialog makes input() return an empty optional rather than the default.
        WhenDialogOpens([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
        QCOMPARE(prompt.input(QStringLiteral("Extension?"), QStringLiteral("Folivane"), QStringLiteral("doc")), std::nullopt);
    }

    void openFilesOffersEveryFile()
    {
        QTemporaryDir dir;
        // Two empty files are created: one with a Word-like extension and one with no extension,
        // which only the all-files filter matches.
        for (const char *name : {"report.docx", "README"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QtPrompt prompt;
        WhenDialogOpens([&](QWidget *w) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            QVERIFY(dialog);
            QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Add"));
            // Patterns in both letter cases (X.DOC shows too), labels only for the user.
            QCOMPARE(dialog->nameFilters(),
                     (QStringList{QStringLiteral("Word Files (*.[dD][oO]*)"), QStringLiteral("All Files (*)")}));
            // The first filter is selected and reads as its bare label.
            QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("Word Files"));
            QVERIFY(dialog->testOption(QFileDialog::HideNameFilterDetails));
            // Switching to All Files is needed for README, which has no extension, to be accepted.
            dialog->selectNameFilter(dialog->nameFilters().last());
            dialog->selectFile(QStringLiteral("README"));
            // QFileDialog::accept is protected, so the call goes through the public
            // QDialog::accept; being virtual, it still runs the file dialog's own accept.
            static_cast<QDialog *>(dialog)->accept();
        });
        const QStringList chosen = prompt.openFiles(
            {QStringLiteral("Add"), {QStringLiteral("Word Files (*.do*)"), QStringLiteral("All Files (*.*)")}, dir.path()});
        // The result is the full path of the chosen file inside the start folder.
        QCOMPARE(chosen, QStringList{dir.filePath(QStringLiteral("README"))});
    }
};

QTEST_MAIN(TestQtPrompt)
#include "test_qt_prompt.moc"
