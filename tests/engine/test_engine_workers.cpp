// The engine workers behind the automation object model, with the real document engine: a
// worker killed, crashed or hung is replaced, a healthy one kept warm, a missing one described.
#include "common/failure.h"
#include "word/clipboard.h"
#include "word/cut_pages.h"
#include "word/word.h"
#include "word/word_testing.h"
#include "engine_checks.h"
#include "support/fixture_documents.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

using namespace folivane;
using namespace folivane::word;
using folivane::testing::BadInput;
using folivane::testing::CutAllPages;
using folivane::testing::FailureOf;
using folivane::testing::FixtureDocument;
using folivane::testing::LooksAlike;
using folivane::testing::Sha;

namespace {

// Every test here opens this document, and a working worker cuts it into exactly one page.
const QString kFixture = QStringLiteral(FOLIVANE_TEST_DATA_DIR "/negative_indents.fodt");

} // namespace

class TestEngineWorkers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { folivane::testing::StartEngineWithTestHooks(); }
    void cleanupTestCase() { folivane::testing::EndEnginesLeavingNone(); }

    void killedWorkerFailsTheRequestAndIsReplaced()
    {
        auto app = CreateApplication();
        app->Documents().Open(kFixture);
        // The process id of the worker serving app; a positive one shows a worker is running
        // before it is killed.
        const qint64 pid = word::testing::EnginePid(*app);
        QVERIFY(pid > 0);
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        QElapsedTimer t;
        t.start();
        // FailureOf returns the text of the failure the call raised, and an empty text when the
        // call succeeds.
        const QString why = FailureOf([&] { app->ActiveDocument().Repaginate(); });
        QVERIFY2(why.contains(QStringLiteral("stopped unexpectedly")), qPrintable(why));
        // Under 5 s: the dead worker is noticed at once, not after a request limit runs out.
        QVERIFY(t.elapsed() < 5000);
        // The failed application is destroyed before the next is made, and the next must get
        // another process.
        app.reset();
        auto next = CreateApplication();
        QVERIFY(word::testing::EnginePid(*next) != pid);
        QCOMPARE(CutAllPages(*next, kFixture).size(), 1);
        next->quit();
    }

    void crashedWorkerFailsTheRequestAndIsReplaced()
    {
        auto app = CreateApplication();
        app->Documents().Open(kFixture);
        word::testing::MakeEngineCrashOnNextRequest(*app);
        const QString why = FailureOf([&] { app->ActiveDocument().Repaginate(); });
        // Only stopped is required here, a looser text than for the killed worker.
        QVERIFY2(why.contains(QStringLiteral("stopped")), qPrintable(why));
        app.reset();
        auto next = CreateApplication();
        QCOMPARE(CutAllPages(*next, kFixture).size(), 1);
        next->quit();
    }

    void hungWorkerIsStoppedAtTheLimit()
    {
        EngineOptions options = CurrentEngineOptions();
        const EngineOptions saved = options;
        // A short limit, yet one that a worker's start and first document keep on this machine
        // however busy it is at the moment.
        ShutdownEngines();
        // Engines were just shut down, so this times a fresh worker's start plus its first
        // document.
        QElapsedTimer startAndOpen;
        startAndOpen.start();
        {
            auto probe = CreateApplication();
            probe->Documents().Open(kFixture);
            probe->ActiveDocument().Close(wdDoNotSaveChanges);
            probe->quit();
        }
        // Twice the measured seconds, floored, plus one, and at least 3: 1700 ms gives 3 + 1 = 4
        // s, and 800 ms gives 1 + 1 = 2, so 3 s.
        const int limit = std::max<int>(3, static_cast<int>(2 * startAndOpen.elapsed() / 1000) + 1);
        options.requestTimeoutSeconds = limit;
        SetEngineOptions(options);
        ShutdownEngines(); // a worker started with the short limit
        auto app = CreateApplication();
        app->Documents().Open(kFixture);
        const qint64 pid = word::testing::EnginePid(*app);
        word::testing::MakeEngineHangOnNextRequest(*app);
        QElapsedTimer t;
        t.start();
        const QString why = FailureOf([&] { app->ActiveDocument().Repaginate(); });
        const qint64 took = t.elapsed();
        QVERIFY2(why.contains(QStringLiteral("stopped responding")), qPrintable(why));
        // The failure must come near the limit. For 4 s that means between 3900 and 6999 ms: at
        // most 100 ms early and under 3 s late.
        QVERIFY2(took >= limit * 1000 - 100 && took < limit * 1000 + 3000, qPrintable(QStringLiteral("%1 ms for a limit of %2 s").arg(took).arg(limit)));
        // Signal 0 only checks that the process exists; an error means the hung worker was ended.
        QVERIFY(::kill(static_cast<pid_t>(pid), 0) != 0); // it is gone
        // The same application stays failed; the next document gets a new worker.
        QVERIFY(!FailureOf([&] { app->ActiveDocument().Repaginate(); }).isEmpty());
        app.reset();
        // The saved options come back before the next application, so its worker is not held to
        // the short limit.
        SetEngineOptions(saved);
        auto next = CreateApplication();
        QCOMPARE(CutAllPages(*next, kFixture).size(), 1);
        next->quit();
    }

    void workerIsKeptWarmAndReused()
    {
        auto first = CreateApplication();
        const qint64 pid = word::testing::EnginePid(*first);
        first->quit();
        auto second = CreateApplication();
        // After quit the first worker stays running and serves the second application, which sees
        // the same process id.
        QCOMPARE(word::testing::EnginePid(*second), pid);
        second->quit();
    }

    void missingEngineIsDescribed()
    {
        const EngineOptions saved = CurrentEngineOptions();
        ShutdownEngines();
        EngineOptions options = saved;
        // A folder that does not exist, and after it one that exists but is empty, both give the
        // same message.
        options.officeProgramFolder = QStringLiteral("/nonexistent/libreoffice/program");
        SetEngineOptions(options);
        QVERIFY(FailureOf([] { CreateApplication(); }).contains(QStringLiteral("LibreOffice is not installed")));
        QTemporaryDir empty;
        options.officeProgramFolder = empty.path();
        SetEngineOptions(options);
        QVERIFY(FailureOf([] { CreateApplication(); }).contains(QStringLiteral("LibreOffice is not installed")));
        // The options in place before this test are restored for the tests after it.
        SetEngineOptions(saved);
    }

    // Our own workers never count as a running LibreOffice; a LibreOffice of the user does.
    void runningInstanceLookup()
    {
        // One of our workers stays present while the lookups below run.
        auto ours = CreateApplication();
        QVERIFY(FailureOf([] { GetRunningApplication(); }).contains(QStringLiteral("not running")));
        const auto startOffice = [](QProcess &office, const QString &profile, bool headless) {
            // Each started LibreOffice gets its own fresh profile in a temporary folder.
            QStringList arguments{QStringLiteral("-env:UserInstallation=file://") + profile, QStringLiteral("--norestore"),
                                  QStringLiteral("--nologo")};
            if (headless)
                arguments << QStringLiteral("--headless");
            // Without a display, a LibreOffice "in a window" draws into memory; its command line is a user's.
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("SAL_USE_VCLPLUGIN"), QStringLiteral("svp"));
            office.setProcessEnvironment(env);
            office.start(QStringLiteral("/usr/lib/libreoffice/program/soffice.bin"), arguments);
            // waitForStarted only shows that the process was launched, hence the wait and the
            // retries below.
            return office.waitForStarted();
        };
        // A headless LibreOffice (another tool's batch conversion) is not the user's.
        QTemporaryDir headlessProfile;
        QProcess headless;
        QVERIFY(startOffice(headless, headlessProfile.path(), true));
        // Two seconds give the headless instance time to come up, so the check below does not pass
        // merely because it was not yet running.
        QTest::qWait(2000);
        QVERIFY(!FailureOf([] { GetRunningApplication(); }).isEmpty());
        headless.kill();
        headless.waitForFinished();
        // One started as a user starts it counts.
        QTemporaryDir userProfile;
        QProcess office;
        QVERIFY(startOffice(office, userProfile.path(), false));
        // Retries for up to 10 s until the instance started as a user starts it is found.
        QTRY_VERIFY_WITH_TIMEOUT(FailureOf([] { GetRunningApplication(); }).isEmpty(), 10000);
        QCOMPARE(GetRunningApplication()->Name(), QStringLiteral("Microsoft Word"));
        office.kill();
        office.waitForFinished();
        ours->quit();
    }
};

QTEST_GUILESS_MAIN(TestEngineWorkers)
#include "test_engine_workers.moc"
