// Stop does not wait for the engine: pressed while a document is being opened (a stand-in engine
// that takes a minute to open it, saying all along that it is working), the run ends at once,
// its worker is ended, and the end says what was stopped.
#include "form_fixture.h"
#include "support/run_without_guard.h"
#include "support/visible_text.h"
#include "filelist/file_list_view.h"
#include "word/word.h"
#include "engine_client/engine_options.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

using namespace folivane;
using folivane::testing::FormFixture;
using folivane::testing::RunWithoutGuard;

class TestStopAtOnce : public QObject {
    Q_OBJECT

    QTemporaryDir m_profiles;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        word::EngineOptions options;
        options.workerExecutable = QStringLiteral(FOLIVANE_BIN_DIR "/fake_engine");
        options.officeProgramFolder = QDir::tempPath();
        options.profilesFolder = m_profiles.path();
        options.requestTimeoutSeconds = 30;
        word::SetEngineOptions(options);
        qputenv("FAKE_ENGINE_MODE", "ok");
        qputenv("FAKE_ENGINE_OPEN", "slow=beat:60");
    }
    void cleanupTestCase() { word::ShutdownEngines(); }

    void stopDuringAnOpenEndsTheRunAtOnce_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Stop button") << false;
        QTest::newRow("Escape") << true;
    }
    void stopDuringAnOpenEndsTheRunAtOnce()
    {
        QFETCH(bool, escape);
        QTemporaryDir dir;
        const QString slow = dir.filePath(QStringLiteral("slow.docx"));
        const QString next = dir.filePath(QStringLiteral("next.docx"));
        for (const QString &path : {slow, next}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("stand-in");
        }
        FormFixture f;
        f.makeBatchRun = [](RunHost &host) { return std::make_unique<RunWithoutGuard>(host); };
        f.load();
        f.child<QLineEdit>("Text1")->setText(dir.filePath(QStringLiteral("out")) + u'/');
        QDir().mkpath(dir.filePath(QStringLiteral("out")));
        f.form->listView()->addEntry(slow);
        f.form->listView()->addEntry(next);
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        auto *start = f.child<QPushButton>("PushButton2");

        QElapsedTimer sinceStop;
        QString startDuringRun;
        QTimer::singleShot(1500, f.form.get(), [&] {
            startDuringRun = folivane::testing::VisibleText(start->text());
            sinceStop.start();
            if (escape)
                QTest::keyClick(f.form.get(), Qt::Key_Escape);
            else
                start->click();
        });
        start->click(); // returns when the run has ended
        const double seconds = sinceStop.elapsed() / 1000.0;
        qInfo("The run ended %.2f s after Stop, during an open of 60 s.", seconds);
        QCOMPARE(startDuringRun, QStringLiteral("Stop"));
        QVERIFY2(sinceStop.isValid() && seconds < 30, qPrintable(QString::number(seconds)));
        QVERIFY2(f.prompt.errorReports().isEmpty(), qPrintable(f.prompt.errorReports().join(u'\n')));
        const QString ending = f.prompt.asked.last().text;
        QVERIFY2(ending.startsWith(QStringLiteral("Stopped: 0 documents converted, 0 failed, 1 document not started.")), qPrintable(ending));
        QVERIFY2(ending.contains(QStringLiteral("slow.docx was stopped while it was being opened")), qPrintable(ending));
        QCOMPARE(f.form->listView()->entryState(1), QStringLiteral("Stopped while it was being opened; no page image was written"));
    }
};

QTEST_MAIN(TestStopAtOnce)
#include "test_stop_at_once.moc"
