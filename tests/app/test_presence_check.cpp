#include "app/is_installed.h"
#include "support/scripted_prompt.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace folivane;

namespace {
const QString kMessage = QStringLiteral(
    "Error 842001. A normal instance of Word could not be created.\r\n\r\n"
    "1. Please make sure Word is installed on this computer.\r\n\r\n"
    "2. Please open Word normally and make sure a blank document opens immediately without any interrupting window "
    "(such as an Word file recovery window).\r\n\r\n"
    "3. Please make sure that when you double-click on a DOC or DOCX file that Word opens normally without any "
    "interrupting messages.\r\n\r\n"
    "4. All versions of Word are supported by this software except for the rare Word Starter and Student editions.");
} // namespace

class TestPresenceCheck : public QObject {
    Q_OBJECT
private slots:
    // The real program with an engine that cannot start: one message, then it ends before its
    // window is shown.
    void programEndsWithoutEngine()
    {
        QTemporaryDir dir;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(QStringLiteral(FOLIVANE_BIN_DIR "/folivane_window_child"),
                    {QStringLiteral("no-engine"), dir.filePath(QStringLiteral("s.ini"))});
        QVERIFY(child.waitForFinished(120000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 1);
        QCOMPARE(out, QStringLiteral("BOX Folivane 0\n") + kMessage + QStringLiteral("\n<END>\n"));
    }

    void outcomes_data()
    {
        QTest::addColumn<int>("probe"); // 1 works, 0 fails, -1 throws
        QTest::addColumn<bool>("ends");
        QTest::newRow("works") << 1 << false;
        QTest::newRow("no instance") << 0 << true;
        QTest::newRow("probe fails outright") << -1 << true;
    }
    void outcomes()
    {
        QFETCH(int, probe);
        QFETCH(bool, ends);
        testing::ScriptedPrompt prompt;
        int endCalls = 0;
        IsInstalled(
            prompt,
            [probe] {
                if (probe < 0)
                    throw std::runtime_error("no automation");
                return probe == 1;
            },
            [&] { ++endCalls; });
        QCOMPARE(endCalls, ends ? 1 : 0);
        QCOMPARE(prompt.asked.size(), ends ? 1 : 0);
        if (ends)
            QCOMPARE(prompt.asked[0].text, kMessage);
    }
};

QTEST_GUILESS_MAIN(TestPresenceCheck)
#include "test_presence_check.moc"
