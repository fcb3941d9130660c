// The run's refusals and the running-instance guard; no document is converted here.
#include "run/batch_run.h"
#include "run/folder_locks.h"
#include "word/word_guard.h"
#include "support/fake_run_host.h"
#include "support/run_without_guard.h"
#include "support/fake_running_office.h"

#include <QTemporaryDir>
#include <QTest>

using namespace folivane;
using folivane::testing::FakeRunHost;
using folivane::testing::RunWithoutGuard;
using folivane::testing::FakeRunningOffice;

namespace {

// What is found is the user's own LibreOffice, which the engine never touches: the question says
// so, and asks to close nothing.
const QString kQuestion = QStringLiteral(
    "LibreOffice is open. Folivane converts with its own engine and leaves your LibreOffice and its documents "
    "alone, so you need not close it.\r\n\r\nWould you like to proceed anyway?");

} // namespace

class TestBatchRun : public QObject {
    Q_OBJECT
private slots:
    void emptyListIsRefused()
    {
        FakeRunHost host;
        BatchRun run(host);
        run.PushButton2_Click();
        QCOMPARE(host.scripted.messages().size(), 1);
        QCOMPARE(host.scripted.messages()[0].text, QStringLiteral("No files added."));
        QCOMPARE(host.scripted.messages()[0].title, QStringLiteral("Folivane"));
        QVERIFY(host.pointers.isEmpty());
        QVERIFY(host.values.isEmpty());
        QVERIFY(!run.RunInProgress());
        run.PushButton2_Click(); // a second press works the same
        QCOMPARE(host.scripted.messages().size(), 2);
    }

    void missingOutputFolderIsRefused_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("option2");
        QTest::addColumn<bool>("refused");
        QTest::newRow("empty folder text") << QString() << false << true;
        QTest::newRow("missing folder") << QStringLiteral("/no/such/folder") << false << true;
        QTest::newRow("a file, not a folder") << QStringLiteral("/bin/sh") << false << true;
        QTest::newRow("beside the source ignores the text") << QString() << true << false;
    }
    void missingOutputFolderIsRefused()
    {
        QFETCH(QString, folder);
        QFETCH(bool, option2);
        QFETCH(bool, refused);
        FakeRunHost host;
        host.entries = {QStringLiteral("/no/such/document.docx")};
        host.folder = folder;
        host.option1 = !option2;
        host.option2 = option2;
        struct NoGuard : BatchRun {
            using BatchRun::BatchRun;
            bool WordOpenCancels() override { return true; } // stop right after the checks
        } run(host);
        run.PushButton2_Click();
        const auto messages = host.scripted.messages();
        if (refused) {
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages[0].text, QStringLiteral("Folder does not exist. Please select another folder."));
        } else {
            QVERIFY(messages.isEmpty());
        }
        QVERIFY(host.pointers.isEmpty());
        QVERIFY(!run.RunInProgress());
    }

    // An output folder nobody can create files in (/proc), or one another run is writing into:
    // one report for the run, before any document is opened.
    void unwritableOutputFolderIsReportedOncePerRun_data()
    {
        QTest::addColumn<bool>("heldElsewhere");
        QTest::addColumn<QString>("why");
        QTest::newRow("read-only") << false << QString();
        QTest::newRow("another run writes there") << true << QStringLiteral("another Folivane run is writing page images into it");
    }
    void unwritableOutputFolderIsReportedOncePerRun()
    {
        QFETCH(bool, heldElsewhere);
        QFETCH(QString, why);
        QTemporaryDir dir;
        FolderLocks otherRun;
        FakeRunHost host;
        host.entries = {QStringLiteral("/no/such/a.docx"), QStringLiteral("/no/such/b.docx"), QStringLiteral("/no/such/c.docx")};
        host.folder = heldElsewhere ? dir.path() : QStringLiteral("/proc");
        if (heldElsewhere)
            QCOMPARE(otherRun.hold(dir.path()), QString());
        RunWithoutGuard run(host);
        run.PushButton2_Click();
        const QStringList reports = host.scripted.errorReports();
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports[0].contains(QStringLiteral("Cannot write the page images into ") + host.folder) && reports[0].contains(why),
                 qPrintable(reports[0]));
        QVERIFY(!run.RunInProgress());
    }

    // Pages beside their sources, in a folder nobody can create files in (/proc, as read-only
    // bundled samples): one box for the folder's one cause, its other documents not tried and
    // listed at the end with the reason; a document of another folder is still tried.
    void unwritableSourceFolderIsReportedOnce()
    {
        FakeRunHost host;
        host.entries = {QStringLiteral("/proc/a.docx"), QStringLiteral("/proc/b.docx"), QStringLiteral("/sys/d.docx"),
                        QStringLiteral("/proc/c.docx")};
        host.option1 = false;
        host.option2 = true;
        RunWithoutGuard run(host);
        run.PushButton2_Click();
        const QStringList reports = host.scripted.errorReports();
        QCOMPARE(reports.size(), 2); // once for each folder
        QVERIFY2(reports[0].contains(QStringLiteral("Cannot write the page images of a.docx into /proc")), qPrintable(reports[0]));
        QVERIFY2(reports[1].contains(QStringLiteral("Cannot write the page images of d.docx into /sys")), qPrintable(reports[1]));
        const QString ending = host.scripted.messages().last().text;
        QVERIFY2(ending.contains(QStringLiteral("4 failed")), qPrintable(ending));
        for (const char *name : {"b.docx", "c.docx"})
            QVERIFY2(ending.contains(QStringLiteral("%1: Not converted: the page images cannot be written into /proc")
                                         .arg(QString::fromLatin1(name))),
                     qPrintable(ending));
        QVERIFY(!run.RunInProgress());
    }

    void guardAsksOnlyWhenTheWordProcessorRuns()
    {
        if (IsWordRunning())
            QSKIP("a LibreOffice of this user is already running here");
        testing::ScriptedPrompt quiet;
        QVERIFY(!WordOpenCancels(quiet));
        QVERIFY(quiet.asked.isEmpty());

        FakeRunningOffice office;
        QVERIFY(IsWordRunning());
        testing::ScriptedPrompt prompt;
        prompt.yesNoAnswers = {true, false};
        QVERIFY(!WordOpenCancels(prompt)); // Yes: proceed
        QVERIFY(WordOpenCancels(prompt));  // No: the run must not start
        QCOMPARE(prompt.asked.size(), 2);
        QCOMPARE(prompt.asked[0].kind, QStringLiteral("question"));
        QCOMPARE(prompt.asked[0].text, kQuestion);
        QCOMPARE(prompt.asked[0].title, QStringLiteral("Folivane"));
    }

    void declinedGuardEndsTheRunQuietly()
    {
        FakeRunningOffice office;
        QTemporaryDir out;
        FakeRunHost host;
        host.entries = {QStringLiteral("/no/such/document.docx")};
        host.folder = out.path();
        host.scripted.yesNoAnswers = {false, false};
        BatchRun run(host);
        run.PushButton2_Click();
        QCOMPARE(host.scripted.asked.size(), 1); // the question, nothing after it
        QVERIFY(host.pointers.isEmpty());
        QVERIFY(!run.RunInProgress());
        run.PushButton2_Click(); // asks again
        QCOMPARE(host.scripted.asked.size(), 2);
    }

    // The user's own office is never touched: once they said to go on, later runs of the same
    // program do not ask again.
    void goingOnIsRememberedForTheProgram()
    {
        FakeRunningOffice office;
        QTemporaryDir out;
        FakeRunHost host;
        host.entries = {QStringLiteral("/no/such/document.docx")};
        host.folder = out.path();
        host.scripted.yesNoAnswers = {true};
        BatchRun run(host);
        run.PushButton2_Click();
        run.PushButton2_Click();
        int questions = 0;
        for (const auto &asked : host.scripted.asked)
            questions += asked.kind == QLatin1String("question");
        QCOMPARE(questions, 1);
        QCOMPARE(host.finished.size(), 2); // both runs converted
    }
};

QTEST_GUILESS_MAIN(TestBatchRun)
#include "test_batch_run.moc"
