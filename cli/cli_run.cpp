#include "cli/cli_run.h"

#include "cli/interrupt.h"
#include "common/failure.h"
#include "convert/shutdown.h"
#include "convert/word.h"
#include "convert/word_guard.h"

#include <QDir>

#include <csignal>

namespace folivane {

namespace {

// Ends the program as closing the window does, with the usual status for the signal.
[[noreturn]] void EndInterrupted(const CliRunHost &host, int signalNumber)
{
    const QString signal = signalNumber == SIGINT ? QStringLiteral("SIGINT") : QStringLiteral("SIGTERM");
    const QString document = host.currentDocument();
    StderrPrompt::print(document.isEmpty()
                            ? QStringLiteral("folivane-cli: interrupted by %1; no document was being converted.").arg(signal)
                            : QStringLiteral("folivane-cli: interrupted by %1 while converting %2. Its pages written so far "
                                             "are kept; the unfinished ones are removed.")
                                  .arg(signal, document));
    EndProgramNow(128 + signalNumber);
}

} // namespace

QString CliRunHost::entryText(int position)
{
    if (position < 1 || position > entryCount())
        throw Failure(QStringLiteral("There is no document %1 in the list.").arg(position));
    m_current = m_options.documents[position - 1]; // the run reads an entry just before converting it
    return m_current;
}

void CliRunHost::documentFinished(const QString &path, int pagesWritten, int failuresReported)
{
    m_current.clear();
    ++m_finished;
    m_pages += pagesWritten;
    const bool ok = failuresReported == 0 && pagesWritten > 0;
    ok ? ++m_converted : ++m_failed;
    StderrPrompt::print(QStringLiteral("[%1/%2] %3: %4")
                            .arg(m_finished)
                            .arg(entryCount())
                            .arg(path, ok ? QStringLiteral("%1 page(s)").arg(pagesWritten)
                                          : QStringLiteral("FAILED (%1 page(s) written)").arg(pagesWritten)));
}

bool CliBatchRun::WordOpenCancels()
{
    if (IsWordRunning())
        StderrPrompt::print(QStringLiteral("Note: another LibreOffice is running; Folivane uses its own engine and leaves it alone."));
    return false;
}

int RunCommandLine(const CliOptions &options)
{
    word::EngineOptions engine = word::CurrentEngineOptions();
    engine.dpi = options.dpi;
    if (options.timeoutSeconds > 0)
        engine.requestTimeoutSeconds = options.timeoutSeconds;
    word::SetEngineOptions(engine);

    if (!options.beside && !QDir().mkpath(options.outputFolder)) {
        StderrPrompt::print(QStringLiteral("folivane-cli: cannot create the output folder %1.").arg(options.outputFolder));
        return 1;
    }

    CliRunHost host(options);
    const InterruptWatch interrupts([&host](int signalNumber) { EndInterrupted(host, signalNumber); });
    CliBatchRun run(host);
    run.PushButton2_Click();
    word::ShutdownEngines();

    StderrPrompt::print(QStringLiteral("Converted %1 of %2 document(s), %3 failed, %4 page image(s) written.")
                            .arg(host.converted())
                            .arg(options.documents.size())
                            .arg(host.failed())
                            .arg(host.pagesWritten()));
    if (!options.beside)
        StderrPrompt::print(QStringLiteral("Images are in %1").arg(QDir(options.outputFolder).absolutePath()));
    return (host.failed() == 0 && host.converted() == options.documents.size()) ? 0 : 1;
}

} // namespace folivane
