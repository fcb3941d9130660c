// The client's error paths against a worker that misbehaves on purpose (tests/support/fake_engine).
#include "common/failure.h"
#include "word/clipboard.h"
#include "run/page_export.h"
#include "word/cut_pages.h"
#include "word/word.h"
#include "word/word_testing.h"
#include "support/fake_run_host.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

#include <functional>

using namespace folivane;
using namespace folivane::word;

namespace {

// Runs the operation and returns the description of the Failure it throws, or an empty string when
// it returns normally. Any other exception type passes through to the test, so an empty result
// means the call succeeded.
QString FailureOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const Failure &f) {
        return f.description();
    }
    return {};
}

// Signal 0 sends nothing; kill only reports whether the process exists and can be signalled. The
// pid > 0 guard matters because kill(0, ...) addresses the caller's own process group and a
// negative pid a whole group, so a pid of 0 or -1 would otherwise read as alive.
bool ProcessExists(qint64 pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0; }

} // namespace

// Each test picks the fake worker's behaviour through FAKE_ENGINE_MODE, set before
// CreateApplication so the worker started for that application inherits it.
class TestEngineClient : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        EngineOptions options;
        options.workerExecutable = QStringLiteral(FOLIVANE_BIN_DIR "/fake_engine");
        options.officeProgramFolder = QDir::tempPath();
        options.profilesFolder = m_profiles.path();
        // The two-second limit is what the "hangs" row relies on, and what keeps brokenWorkers
        // under its 4000 ms bound.
        options.requestTimeoutSeconds = 2;
        // Workers end with their application unless a test turns warm workers back on through
        // CurrentEngineOptions.
        options.keepWorkerWarm = false;
        SetEngineOptions(options);
        // Reset here so a mode left by one test does not reach the next.
        qputenv("FAKE_ENGINE_MODE", "ok");
    }
    void cleanup()
    {
        ShutdownEngines();
        // A worker left alive by any test fails that test rather than a later one.
        QCOMPARE(word::testing::LiveEngineCount(), 0);
    }

    void healthyWorkerGivesPages()
    {
        auto app = CreateApplication();
        app->Documents().Open(QStringLiteral("/any.doc"));
        const std::vector<QImage> pictures = CutEveryPagePicture(*app);
        // In "ok" mode the fake worker gives three pages, each 20x10 pixels and mid grey; the
        // later counts of 3 rely on this.
        QCOMPARE(pictures.size(), std::size_t(3));
        QCOMPARE(pictures.front().size(), QSize(20, 10));
        QCOMPARE(pictures.front().pixelColor(0, 0), QColor(0x80, 0x80, 0x80));
        app->quit();
    }

    // Each way a worker can fail a page: a failure with its reason, quickly, the worker gone.
    void brokenWorkers_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("workerEnds");
        QTest::newRow("dies") << QByteArray("die-on-render") << QStringLiteral("stopped unexpectedly") << true;
        QTest::newRow("hangs") << QByteArray("hang-on-render") << QStringLiteral("stopped responding") << true;
        QTest::newRow("bad frame, still alive") << QByteArray("bad-frame-on-render") << QStringLiteral("stopped unexpectedly") << true;
        QTest::newRow("oversized frame, blocked sending") << QByteArray("huge-frame-on-render") << QStringLiteral("stopped unexpectedly") << true;
        // Only a refusal leaves the worker running: it answers with a reason. A bad frame from a
        // worker that is still alive must still end it, as workerEnds is true for that row.
        QTest::newRow("refuses the page") << QByteArray("refuse-render") << QStringLiteral("Page 1 is too large.") << false;
    }
    void brokenWorkers()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QString, expected);
        QFETCH(bool, workerEnds);
        qputenv("FAKE_ENGINE_MODE", mode);
        auto app = CreateApplication();
        // The pid is taken before Open, so the later check is about the worker this application
        // started.
        const qint64 pid = word::testing::EnginePid(*app);
        app->Documents().Open(QStringLiteral("/any.doc"));
        // Selecting to the end of the story gives Cut something to cut, and Cut is what makes the
        // worker render.
        app->Selection().EndKey(wdStory, wdExtend);
        QElapsedTimer t;
        t.start();
        const QString why = FailureOf([&] { app->Selection().Cut(); });
        QVERIFY2(why.contains(expected), qPrintable(why));
        // 4000 ms is twice the request timeout, so a hanging worker must be given up by that
        // timeout and not waited for.
        QVERIFY2(t.elapsed() < 4000, "the client waited for a worker that would not end");
        QCOMPARE(!ProcessExists(pid), workerEnds);
        if (workerEnds) {
            // Later steps of the same document are consequences, not new causes.
            try {
                // Only ConsequentFailure is accepted here; any other exception fails the test, and
                // a call that returns reaches QFAIL.
                GetClipboardPicture(*app, 0);
                QFAIL("a picture without an engine");
            } catch (const ConsequentFailure &) {
            }
            QVERIFY_THROWS_EXCEPTION(ConsequentFailure, app->ActiveDocument().Paragraphs());
        }
        // The broken application is dropped without quit() before the next one is made.
        app.reset();
        // The next document gets a worker that works.
        qputenv("FAKE_ENGINE_MODE", "ok");
        auto next = CreateApplication();
        // A different pid shows the next application got a fresh worker, not the ended one.
        QVERIFY(word::testing::EnginePid(*next) != pid);
        next->Documents().Open(QStringLiteral("/any.doc"));
        QCOMPARE(CutEveryPagePicture(*next).size(), std::size_t(3));
        next->quit();
    }

    // One report per cause: the steps that fail only because the document never opened or the
    // engine is gone say nothing more; pages written before stay.
    void oneReportPerCause_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QString>("report");
        QTest::addColumn<int>("pages");
        QTest::newRow("engine dies at page 2") << QByteArray("die-on-page-2") << QStringLiteral("stopped unexpectedly") << 1;
        QTest::newRow("document does not open") << QByteArray("refuse-open") << QStringLiteral("password-protected") << 0;
    }
    void oneReportPerCause()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QString, report);
        QFETCH(int, pages);
        qputenv("FAKE_ENGINE_MODE", mode);
        QTemporaryDir out;
        folivane::testing::FakeRunHost host;
        host.folder = out.path();
        // The run host collects error reports, and the output goes to the temporary folder.
        const ExportResult result = SaveDocAsPNG(host, QStringLiteral("/docs/report.doc"));
        const QStringList reports = host.scripted.errorReports();
        // "die-on-page-2" gives one page and "refuse-open" gives none. In both, the steps that
        // fail as a result must add no second report.
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports.front().contains(report), qPrintable(reports.front()));
        QCOMPARE(result.failuresReported, 1);
        QCOMPARE(result.pagesWritten, pages);
        // The file count on disk checks that pages written before the failure are kept, not
        // removed.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), pages);

        // The next document gets a new worker and converts.
        qputenv("FAKE_ENGINE_MODE", "ok");
        folivane::testing::FakeRunHost next;
        next.folder = out.path();
        // The same output folder is reused; only the page count of the new document is checked.
        QCOMPARE(SaveDocAsPNG(next, QStringLiteral("/docs/next.doc")).pagesWritten, 3);
        QVERIFY(next.scripted.errorReports().isEmpty());
    }

    void startFailureIsDescribed()
    {
        qputenv("FAKE_ENGINE_MODE", "no-start");
        // The worker's own start message comes back word for word, and no engine is counted as
        // live afterwards.
        QCOMPARE(FailureOf([] { CreateApplication(); }), QStringLiteral("The fake engine does not start."));
        QCOMPARE(word::testing::LiveEngineCount(), 0);
    }

    // Each worker gets a temporary folder of its own, gone when the worker ends, however it ends.
    void temporaryFolderGoesWithTheWorker()
    {
        QTemporaryDir dir;
        const QString record = dir.filePath(QStringLiteral("tmpdir"));
        // The fake worker writes the path of its temporary folder into this file, which the loop
        // reads after each CreateApplication.
        qputenv("FAKE_ENGINE_TMPDIR_FILE", QFile::encodeName(record));
        for (const char *mode : {"ok", "die-on-render"}) {
            qputenv("FAKE_ENGINE_MODE", mode);
            auto app = CreateApplication();
            QFile f(record);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString tmp = QString::fromLocal8Bit(f.readAll());
            // The folder must lie under the system temporary path and exist while the worker runs.
            QVERIFY(tmp.startsWith(QDir::tempPath()));
            QVERIFY(QFileInfo(tmp).isDir());
            app->Documents().Open(QStringLiteral("/any.doc"));
            app->Selection().EndKey(wdStory, wdExtend);
            // The result is ignored. In "ok" mode Cut succeeds, while in "die-on-render" the
            // worker dies here. Either way, the folder must be gone after quit.
            FailureOf([&] { app->Selection().Cut(); });
            app->quit();
            QVERIFY2(!QFileInfo::exists(tmp), mode);
        }
        // Unset so workers in later tests do not write the record.
        qunsetenv("FAKE_ENGINE_TMPDIR_FILE");
    }

    // A warm worker that nobody asks for is ended after the idle time; one that ended while it
    // waited is reaped, never signalled, and replaced.
    void idleWorkersEnd()
    {
        // Starting from the current options keeps the fake worker and profiles set by init.
        EngineOptions options = CurrentEngineOptions();
        options.keepWorkerWarm = true;
        options.idleWorkerSeconds = 1;
        SetEngineOptions(options);
        auto app = CreateApplication();
        const qint64 pid = word::testing::EnginePid(*app);
        app->quit();
        // Right after quit, the warm worker is still alive. The idle limit of 1 s then ends it
        // within the 5 s that QTRY allows.
        QVERIFY(ProcessExists(pid));
        QTRY_VERIFY_WITH_TIMEOUT(!ProcessExists(pid), 5000);
        QCOMPARE(word::testing::LiveEngineCount(), 0);

        auto second = CreateApplication();
        const qint64 secondPid = word::testing::EnginePid(*second);
        second->quit();
        ::kill(static_cast<pid_t>(secondPid), SIGKILL);
        QTest::qWait(200); // the signal is delivered
        auto third = CreateApplication();
        // A different pid shows that the dead warm worker was replaced.
        QVERIFY(word::testing::EnginePid(*third) != secondPid);
        third->quit();
    }

    // The document expected next is loaded by a second worker while the current one converts, and
    // the application that opens it is given that worker. Another document than the expected one,
    // and a document that fails to open ahead, come out as they would without it.
    void nextDocumentIsLoadedAhead()
    {
        EngineOptions options = CurrentEngineOptions();
        options.keepWorkerWarm = true;
        SetEngineOptions(options);
        using word::testing::EnginePid;
        using word::testing::LiveEngineCount;

        ExpectNextDocument(QStringLiteral("/next.doc"));
        auto first = CreateApplication();
        // Two workers: one for this application, and one already loading /next.doc.
        QCOMPARE(LiveEngineCount(), 2);
        const qint64 firstPid = EnginePid(*first);
        first->Documents().Open(QStringLiteral("/first.doc"));
        QCOMPARE(CutEveryPagePicture(*first).size(), std::size_t(3));
        first->quit();
        auto next = CreateApplication();
        const qint64 nextPid = EnginePid(*next);
        // The application made after first quits is given the worker that loaded /next.doc ahead,
        // not first's.
        QVERIFY(nextPid != firstPid);
        next->Documents().Open(QStringLiteral("/next.doc"));
        QCOMPARE(CutEveryPagePicture(*next).size(), std::size_t(3));
        next->quit();
        QCOMPARE(LiveEngineCount(), 2);

        ExpectNextDocument(QStringLiteral("/expected.doc"));
        // This application never opens a document, so the worker loading /expected.doc ahead is
        // still waiting.
        CreateApplication()->quit(); // a document that never opened
        auto other = CreateApplication();
        // The pid given at creation is the ahead worker's. Opening a different document must
        // switch to another worker and end the ahead one.
        const qint64 aheadPid = EnginePid(*other);
        other->Documents().Open(QStringLiteral("/other.doc"));
        QVERIFY(EnginePid(*other) != aheadPid);
        QVERIFY(!ProcessExists(aheadPid));
        QCOMPARE(CutEveryPagePicture(*other).size(), std::size_t(3));
        other->quit();

        // Clears all workers so that every worker started from here runs in "refuse-open" mode.
        ShutdownEngines();
        qputenv("FAKE_ENGINE_MODE", "refuse-open");
        ExpectNextDocument(QStringLiteral("/locked.doc"));
        // The ahead worker fails to load /locked.doc in the background. Both opens must still give
        // the same message an ordinary open gives.
        CreateApplication()->quit();
        auto locked = CreateApplication();
        const QString expected = QStringLiteral("The document is password-protected.");
        QCOMPARE(FailureOf([&] { locked->Documents().Open(QStringLiteral("/locked.doc")); }), expected);
        QCOMPARE(FailureOf([&] { locked->Documents().Open(QStringLiteral("/locked.doc")); }), expected);
        locked->quit();

        // Expected, but the run ended first: its worker goes.
        ExpectNextDocument(QStringLiteral("/never.doc"));
        CreateApplication()->quit();
        // After quit, the worker loading /never.doc is still counted alongside the warm one.
        QCOMPARE(LiveEngineCount(), 2);
        ExpectNextDocument(QString());
        // Clearing the expected document ends the worker that was loading it ahead, leaving one.
        QCOMPARE(LiveEngineCount(), 1);
    }

    void unsupportedArgumentsFail_data()
    {
        // The row's number indexes the calls array below, so rows and entries must stay in the
        // same order.
        QTest::addColumn<int>("call");
        QTest::newRow("EndKey by line") << 0;
        QTest::newRow("EndKey without extend") << 1;
        QTest::newRow("GoTo a section") << 2;
        QTest::newRow("GoTo previous") << 3;
        QTest::newRow("GoTo page 0") << 4;
        QTest::newRow("MoveUp by paragraph") << 5;
        QTest::newRow("MoveUp without extend") << 6;
        QTest::newRow("document property 13") << 7;
    }
    void unsupportedArgumentsFail()
    {
        QFETCH(int, call);
        auto app = CreateApplication();
        app->Documents().Open(QStringLiteral("/any.doc"));
        const std::function<void()> calls[] = {
            [&] { app->Selection().EndKey(wdLine, wdExtend); },
            [&] { app->Selection().EndKey(wdStory, 0); },
            [&] { app->Selection().GoTo(8, wdGoToNext, 2); },
            [&] { app->Selection().GoTo(wdGoToPage, 3, 2); },
            [&] { app->Selection().GoTo(wdGoToPage, wdGoToNext, 0); },
            [&] { app->Selection().MoveUp(4, 200, wdExtend); },
            [&] { app->Selection().MoveUp(wdLine, 200, 0); },
            [&] { app->ActiveDocument().BuiltInDocumentProperties(13); },
        };
        // Each call must throw a Failure with a description; a call that returns gives an empty
        // string and fails the test.
        QVERIFY(!FailureOf(calls[call]).isEmpty());
        app->quit();
    }

private:
    // One temporary folder lives as long as the test object and is every test's profiles folder.
    QTemporaryDir m_profiles;
};

QTEST_GUILESS_MAIN(TestEngineClient)
#include "test_engine_client.moc"
