// The engine workers of a run against a fake engine scripted per document: each failure is blamed
// on the document that caused it, the limit is on the engine's silence, and the worker that loads
// the next document never holds up the current one.
#include "common/events.h"
#include "support/run_without_guard.h"
#include "run/batch_run.h"
#include "word/cut_pages.h"
#include "word/word.h"
#include "word/word_testing.h"
#include "support/fake_run_host.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace folivane;
using folivane::testing::FakeRunHost;
using folivane::testing::RunWithoutGuard;

namespace {

QString MakeDocument(const QString &folder, const QString &name)
{
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("a document");
    return path;
}

// What the run told about each document, by file name: pages written and failures reported.
QMap<QString, QPair<int, int>> Outcomes(const FakeRunHost &host)
{
    QMap<QString, QPair<int, int>> outcomes;
    for (const auto &f : host.finished)
        outcomes[f.path.section(QLatin1Char('/'), -2)] = {f.pages, f.failures};
    return outcomes;
}

} // namespace

class TestWorkerPool : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        word::EngineOptions options;
        options.workerExecutable = QStringLiteral(FOLIVANE_BIN_DIR "/fake_engine");
        options.officeProgramFolder = QDir::tempPath();
        options.profilesFolder = m_profiles.path();
        options.requestTimeoutSeconds = 2;
        options.keepWorkerWarm = true;
        word::SetEngineOptions(options);
        qputenv("FAKE_ENGINE_MODE", "ok");
        qunsetenv("FAKE_ENGINE_OPEN");
        qunsetenv("FAKE_ENGINE_GATE");
    }
    void cleanup()
    {
        word::ShutdownEngines();
        QCOMPARE(word::testing::LiveEngineCount(), 0);
    }

    // A document refused before it is opened (its images would take an earlier one's names) was
    // loaded ahead all the same; whatever that load or the loads after it do, every document
    // gets its own outcome.
    void failuresStayWithTheirDocument_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::newRow("refused document crashes the engine") << QByteArray("b/a.doc=crash");
        QTest::newRow("refused document hangs the engine") << QByteArray("b/a.doc=hang");
        QTest::newRow("refused document answers slowly") << QByteArray("b/a.doc=slow:1.5");
        QTest::newRow("document after the good one hangs") << QByteArray("d/last.doc=hang");
        QTest::newRow("both misbehave") << QByteArray("b/a.doc=hang;d/last.doc=crash");
    }
    void failuresStayWithTheirDocument()
    {
        QFETCH(QByteArray, script);
        qputenv("FAKE_ENGINE_OPEN", script);
        QTemporaryDir root;
        FakeRunHost host;
        host.enginePool = word::CreateWorkerPool();
        host.folder = root.filePath(QStringLiteral("out"));
        QDir().mkpath(host.folder);
        host.entries = {MakeDocument(root.filePath(QStringLiteral("a")), QStringLiteral("a.doc")),
                        MakeDocument(root.filePath(QStringLiteral("b")), QStringLiteral("a.doc")),
                        MakeDocument(root.filePath(QStringLiteral("c")), QStringLiteral("good.doc")),
                        MakeDocument(root.filePath(QStringLiteral("d")), QStringLiteral("last.doc"))};
        RunWithoutGuard run(host);
        run.PushButton2_Click();

        const auto outcomes = Outcomes(host);
        QCOMPARE(outcomes.value(QStringLiteral("a/a.doc")), qMakePair(3, 0));
        QCOMPARE(outcomes.value(QStringLiteral("b/a.doc")), qMakePair(0, 1));
        QCOMPARE(outcomes.value(QStringLiteral("c/good.doc")), qMakePair(3, 0));
        const bool lastFails = script.contains("last.doc");
        QCOMPARE(outcomes.value(QStringLiteral("d/last.doc")).second > 0, lastFails);
        host.enginePool.reset();
    }

    // A worker loaded ahead serves only the file it loaded: the same path holding another file
    // by the time it is opened gets a worker of its own.
    void aheadWorkerServesOnlyTheFileItLoaded()
    {
        QTemporaryDir root;
        const QString path = MakeDocument(root.path(), QStringLiteral("next.doc"));
        auto pool = word::CreateWorkerPool();
        word::ExpectNextDocument(path, pool);
        auto first = word::CreateApplication(pool);
        first->Documents().Open(MakeDocument(root.path(), QStringLiteral("first.doc")));
        first->quit();
        QFile::remove(path);
        MakeDocument(root.path(), QStringLiteral("next.doc"));
        QFile(path).open(QIODevice::Append);
        auto next = word::CreateApplication(pool);
        const qint64 aheadPid = word::testing::EnginePid(*next);
        next->Documents().Open(path);
        QVERIFY(word::testing::EnginePid(*next) != aheadPid);
        next->quit();
    }

    // The limit is on the engine's silence. Time the program spends in a nested event loop of its
    // own (a dialog left open) does not count, and a reply that arrived meanwhile is read.
    void nestedEventLoopIsNotTheEnginesSilence()
    {
        qputenv("FAKE_ENGINE_OPEN", "slow.doc=slow:0.3");
        auto app = word::CreateApplication();
        QTimer::singleShot(50, [] {
            QEventLoop dialog;
            QTimer::singleShot(3500, &dialog, &QEventLoop::quit); // longer than the 2 s limit
            dialog.exec();
        });
        app->Documents().Open(QStringLiteral("/slow.doc"));
        QCOMPARE(CutEveryPagePicture(*app).size(), std::size_t(3));
        app->quit();
    }

    // A step that takes longer than the limit while the engine says it is working goes on; one
    // with no word from the engine is stopped within the limit.
    void limitWatchesSilenceNotLength_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("failure");
        QTest::newRow("working for twice the limit") << QStringLiteral("/long.doc") << QString();
        QTest::newRow("silent") << QStringLiteral("/stuck.doc") << QStringLiteral("stopped responding");
    }
    void limitWatchesSilenceNotLength()
    {
        QFETCH(QString, document);
        QFETCH(QString, failure);
        qputenv("FAKE_ENGINE_OPEN", "long.doc=beat:4;stuck.doc=hang");
        auto app = word::CreateApplication();
        QElapsedTimer clock;
        clock.start();
        QString why;
        try {
            app->Documents().Open(document);
        } catch (const Failure &f) {
            why = f.description();
        }
        QVERIFY2(failure.isEmpty() ? why.isEmpty() : why.contains(failure), qPrintable(why));
        if (!failure.isEmpty())
            QVERIFY2(clock.elapsed() < 10000, "a silent engine was given far more than its limit");
        app->quit();
    }

    // The worker that loads the next document starts without anyone waiting for it: here it
    // cannot say it is ready until the first document is done, and the first is converted all
    // the same.
    void secondWorkerNeverHoldsUpTheFirst()
    {
        QTemporaryDir gate;
        qputenv("FAKE_ENGINE_GATE", QFile::encodeName(gate.path()));
        auto pool = word::CreateWorkerPool();
        word::ExpectNextDocument(QStringLiteral("/next.doc"), pool);
        QElapsedTimer clock;
        clock.start();
        auto first = word::CreateApplication(pool);
        first->Documents().Open(QStringLiteral("/first.doc"));
        QCOMPARE(CutEveryPagePicture(*first).size(), std::size_t(3));
        first->quit();
        QVERIFY2(clock.elapsed() < 20000, "the first document waited for the second worker's start");
        QFile(gate.filePath(QStringLiteral("open"))).open(QIODevice::WriteOnly);
        auto next = word::CreateApplication(pool);
        next->Documents().Open(QStringLiteral("/next.doc"));
        QCOMPARE(CutEveryPagePicture(*next).size(), std::size_t(3));
        next->quit();
    }

private:
    QTemporaryDir m_profiles;
};

QTEST_GUILESS_MAIN(TestWorkerPool)
#include "test_worker_pool.moc"
