/*
 * Checks the startup test for the document engine. IsInstalled runs a probe, and when the probe
 * gives a reason or throws, it shows one message built from a fixed text plus that reason and
 * calls the end callback once. One test runs a separate child program with a missing engine and
 * compares its whole standard output. Another feeds IsInstalled scripted probe outcomes, and a
 * third asks WhyWordCannotBeDriven directly, with the office path pointed at a folder that does
 * not exist.
 */
#include "app/is_installed.h"
#include "support/scripted_prompt.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace folivane;

namespace {
// What this platform needs, in the structure of the original message; the engine's own reason
// comes last.
QString Message(const QString &reason)
{
    // Sections are separated by "\r\n\r\n" and the reason follows "Reason: " directly, so the
    // expected text must match character for character.
    return QStringLiteral(
               "Error 842001. A normal instance of LibreOffice Writer could not be created.\r\n\r\n"
               "1. Please make sure LibreOffice Writer is installed on this computer (Debian package libreoffice-writer: "
               "sudo apt-get install libreoffice-writer).\r\n\r\n"
               "2. Please open LibreOffice Writer normally and make sure a blank document opens.\r\n\r\n"
               "3. Please make sure the document engine folivane-engine is installed beside this program; reinstall "
               "Folivane if it is missing.\r\n\r\n"
               "4. The LibreOffice of Debian 12 (version 7.4) is supported. Pages look as intended with the fonts of the "
               "packages fonts-liberation2, fonts-crosextra-carlito, fonts-crosextra-caladea, fonts-dejavu-core and "
               "fonts-noto-cjk.\r\n\r\n"
               "Reason: ")
        + reason;
}
} // namespace

class TestPresenceCheck : public QObject {
    Q_OBJECT
private slots:
    // The real program with an engine that cannot start: one message, ending with the engine's
    // reason, then it ends before its window is shown.
    void programEndsWithoutEngine()
    {
        QTemporaryDir dir;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the child start its GUI machinery without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        // The child gets a mode argument and the path of a settings file inside a fresh temporary
        // folder.
        child.start(QStringLiteral(FOLIVANE_BIN_DIR "/folivane_window_child"),
                    {QStringLiteral("no-engine"), dir.filePath(QStringLiteral("s.ini"))});
        // Up to 120 seconds are allowed for the child to start, report and exit.
        QVERIFY(child.waitForFinished(120000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        // A normal exit with code 1 means the program ended on its own after the message rather
        // than crashing.
        QCOMPARE(child.exitCode(), 1);
        // The output must be exactly a header line, the message carrying the engine's missing-path
        // reason, and the end marker, so any extra output makes it differ.
        QCOMPARE(out, QStringLiteral("BOX Folivane 0\n")
                          + Message(QStringLiteral("The document engine (/nonexistent/folivane-engine) is missing; "
                                                   "reinstall Folivane."))
                          + QStringLiteral("\n<END>\n"));
    }

    void outcomes_data()
    {
        QTest::addColumn<int>("probe"); // 1 works, 0 gives a reason, -1 throws
        QTest::addColumn<QString>("reason"); // empty: no message
        QTest::newRow("works") << 1 << QString();
        QTest::newRow("no instance") << 0 << QStringLiteral("LibreOffice is not installed (no folder /opt/lo).");
        QTest::newRow("probe fails outright") << -1 << QStringLiteral("no automation");
    }
    void outcomes()
    {
        QFETCH(int, probe);
        QFETCH(QString, reason);
        testing::ScriptedPrompt prompt;
        int endCalls = 0;
        IsInstalled(
            prompt,
            [probe]() -> std::optional<QString> {
                // A thrown exception's text becomes the reason: the "probe fails outright" row
                // expects a message ending in "no automation".
                if (probe < 0)
                    throw std::runtime_error("no automation");
                if (probe == 1)
                    return std::nullopt;
                return QStringLiteral("LibreOffice is not installed (no folder /opt/lo).");
            },
            [&] { ++endCalls; });
        // A reason is expected exactly when the probe does not work; then the end callback runs
        // once and a single plain message with the program's title is asked.
        const bool ends = !reason.isEmpty();
        QCOMPARE(endCalls, ends ? 1 : 0);
        QCOMPARE(prompt.asked.size(), ends ? 1 : 0);
        if (ends) {
            QCOMPARE(prompt.asked[0].text, Message(reason));
            QCOMPARE(prompt.asked[0].title, QStringLiteral("Folivane"));
            QCOMPARE(prompt.asked[0].icon, Prompt::Icon::None);
        }
    }

    // The reason the real engine gives when LibreOffice is not where it looks.
    void reasonFromTheEngine()
    {
        // The variable is cleared right after the call, so later tests see the normal environment.
        qputenv("FOLIVANE_OFFICE_PATH", "/nonexistent/libreoffice/program");
        const std::optional<QString> reason = WhyWordCannotBeDriven();
        qunsetenv("FOLIVANE_OFFICE_PATH");
        QVERIFY(reason.has_value());
        // The reason must name both the searched path and the package to install.
        QVERIFY2(reason->contains(QStringLiteral("/nonexistent/libreoffice/program")), qPrintable(*reason));
        QVERIFY2(reason->contains(QStringLiteral("libreoffice-writer")), qPrintable(*reason));
    }
};

// QTEST_GUILESS_MAIN creates only a QCoreApplication.
QTEST_GUILESS_MAIN(TestPresenceCheck)
#include "test_presence_check.moc"
