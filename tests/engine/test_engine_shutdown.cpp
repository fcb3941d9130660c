// The engine ends as any program does: after a document was opened and printed, it lets go of
// LibreOffice's lock (held between requests) and ends LibreOfficeKit, which waits for that lock,
// and the process then exits normally. Run in a child process under a time limit: a shut-down
// that waits for ever is a failure with a message, not a hung test.
#include "engine/document_engine.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using folivane::engine::DocumentEngine;
using folivane::engine::RenderMode;

namespace {

constexpr int kLimitSeconds = 180;

// In the child: 0 when the engine started, printed the document, shut down and reached here.
int StartPrintAndShutDown(const std::string &profiles, const std::string &document)
{
    try {
        DocumentEngine engine("/usr/lib/libreoffice/program", profiles, RenderMode::Auto, false);
        engine.start();
        engine.open(document);
        if (engine.pageCount() < 1)
            return 3;
    } catch (...) {
        return 2;
    }
    return 0;
}

} // namespace

class TestEngineShutdown : public QObject {
    Q_OBJECT

private slots:
    void endsAfterPrintingWithinTheLimit()
    {
        QTemporaryDir profiles;
        const std::string document = FOLIVANE_FIXTURES_DIR "/documents/letter.docx";
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0)
            std::exit(StartPrintAndShutDown(profiles.path().toStdString(), document)); // static destructors run too
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kLimitSeconds);
        int status = 0;
        pid_t reaped = 0;
        while ((reaped = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (reaped == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            QFAIL(qPrintable(QStringLiteral("The engine did not end within %1 s of being shut down.").arg(kLimitSeconds)));
        }
        QVERIFY2(WIFEXITED(status), qPrintable(QStringLiteral("ended by signal %1").arg(WIFSIGNALED(status) ? WTERMSIG(status) : 0)));
        QCOMPARE(WEXITSTATUS(status), 0);
    }
};

QTEST_APPLESS_MAIN(TestEngineShutdown)
#include "test_engine_shutdown.moc"
