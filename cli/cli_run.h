#pragma once

#include "cli/cli_options.h"
#include "cli/stderr_prompt.h"
#include "convert/batch_run.h"
#include "convert/run_host.h"

namespace folivane {

// Binds the batch run to the command line's arguments and reports progress on stderr.
class CliRunHost : public RunHost {
public:
    explicit CliRunHost(const CliOptions &options) : m_options(options) {}

    int entryCount() override { return static_cast<int>(m_options.documents.size()); }
    QString entryText(int position) override;
    bool option1Selected() override { return !m_options.beside; }
    bool option2Selected() override { return m_options.beside; }
    QString outputFolderText() override { return m_options.outputFolder; }
    void setProgressValue(double) override {}
    void setProgressCaption(const QString &) override {}
    PointerCode pointer() const override { return m_pointer; }
    void setPointer(PointerCode code) override { m_pointer = code; }
    Prompt &prompt() override { return m_prompt; }
    void documentFinished(const QString &path, int pagesWritten, int failuresReported) override;

    // The document being converted; empty before the first, between documents and after the last.
    const QString &currentDocument() const { return m_current; }
    int converted() const { return m_converted; }
    int failed() const { return m_failed; }
    int pagesWritten() const { return m_pages; }

private:
    const CliOptions &m_options;
    StderrPrompt m_prompt;
    PointerCode m_pointer = PointerCode::Default;
    QString m_current;
    int m_finished = 0;
    int m_converted = 0;
    int m_failed = 0;
    int m_pages = 0;
};

// Nobody is there to answer: say that another instance is running and go on.
class CliBatchRun : public BatchRun {
public:
    using BatchRun::BatchRun;
    bool WordOpenCancels() override;
};

// Runs the whole conversion; returns the exit status.
int RunCommandLine(const CliOptions &options);

} // namespace folivane
