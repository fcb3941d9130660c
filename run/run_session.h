#pragma once

#include "run/run_host.h"

#include <QStringList>

#include <algorithm>

namespace folivane {

// One batch run as the page export sees it: the host's list, output choice and progress, with
// the run's own stop request and failure reports. A report names its document and offers to go
// on unattended; once the user ticks that, later failures are kept for the end of the run.
class RunSession : public RunHost {
public:
    // The host's options are read now and kept for the run.
    explicit RunSession(RunHost &host)
        : m_host(host), m_prompt(*this, host.unattended()), m_options(host.conversionOptions())
    {
    }

    int entryCount() override { return m_host.entryCount(); }
    QString entryText(int position) override { return m_host.entryText(position); }
    ConversionOptions conversionOptions() override { return m_options; }
    void documentStarted(const QString &path, int position, int count) override { m_host.documentStarted(path, position, count); }
    // The host hears the page in hand, and the state of the document at its place in the run.
    void pageDone(const QString &path, int done, int count) override
    {
        m_host.pageDone(path, done, count);
        if (m_place > 0)
            m_host.documentState(m_place, DocumentState::converting(std::min(done + 1, count), count));
    }
    void runEnded() override { m_host.runEnded(); }
    Prompt &prompt() override { return m_prompt; }
    void documentFinished(const QString &path, int pagesWritten, int failuresReported) override
    {
        m_host.documentFinished(path, pagesWritten, failuresReported);
    }
    PointerCode pointer() const override { return m_host.pointer(); }
    void setPointer(PointerCode code) override { m_host.setPointer(code); }
    bool stopRequested() override { return m_stop; }
    void documentsTaken(int count) override { m_host.documentsTaken(count); }
    void documentState(int place, const DocumentState &state) override { m_host.documentState(place, state); }

    void requestStop() { m_stop = true; }
    // `place`: the document's position in the list the run took; 0 outside a run's list.
    void beginDocument(const QString &path, int place = 0)
    {
        m_document = path;
        m_place = place;
        m_prompt.failures.clear();
    }
    // A failure of the current document told without a box, as its cause was shown once already:
    // listed at the end of the run.
    void noteUnshownFailure(const QString &description);
    // The descriptions of the failures reported for the current document, shown or not.
    const QStringList &documentFailures() const { return m_prompt.failures; }
    const QString &currentDocument() const { return m_document; }
    // The failures not shown since the user chose not to stop, each "name: description".
    const QStringList &unshownFailures() const { return m_prompt.unshown; }

private:
    class RunPrompt : public Prompt {
    public:
        RunPrompt(RunSession &session, bool goOn) : m_session(session), m_goOn(goOn) {}
        void message(const QString &text, const QString &title, Icon icon) override
        {
            inner().message(text, title, icon);
        }
        bool askYesNo(const QString &text, const QString &title) override { return inner().askYesNo(text, title); }
        CheckedAnswer askYesNoWithCheck(const QString &text, const QString &title, const QString &checkText) override
        {
            return inner().askYesNoWithCheck(text, title, checkText);
        }
        bool messageOfferingFolder(const QString &text, const QString &title, Icon icon, const QString &folder) override
        {
            return inner().messageOfferingFolder(text, title, icon, folder);
        }
        std::optional<QString> input(const QString &text, const QString &title, const QString &proposed) override
        {
            return inner().input(text, title, proposed);
        }
        QStringList openFiles(const OpenFilesRequest &request) override { return inner().openFiles(request); }
        QString browseForFolder(const QString &text, const QString &initialFolder) override
        {
            return inner().browseForFolder(text, initialFolder);
        }
        bool openExternally(const QUrl &url) override { return inner().openExternally(url); }
        bool reportFailure(const FailureReport &report, bool offerToGoOn) override;

        QStringList unshown;
        QStringList failures;

    private:
        Prompt &inner() { return m_session.m_host.prompt(); }
        RunSession &m_session;
        bool m_goOn = false;
    };

    RunHost &m_host;
    RunPrompt m_prompt;
    const ConversionOptions m_options;
    bool m_stop = false;
    QString m_document;
    int m_place = 0;
};

} // namespace folivane
