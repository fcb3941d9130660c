#pragma once

#include "run/run_host.h"

#include <QString>

namespace folivane {

class RunSession;
class SettingsStore;

// What the start button ("Start Saving As PNG") does: every list entry, in list order, becomes
// PNG pages, with progress on the host. The end says "Done." when every document converted, and
// otherwise what converted, what failed and what a stop left undone.
class BatchRun {
public:
    explicit BatchRun(RunHost &host) : m_host(host) {}

    // The start button's click. A click during a run is ignored.
    void PushButton2_Click();
    bool RunInProgress() const { return m_runInProgress; }
    // True from the first document to the end of the run, while a stop can be asked for.
    bool Converting() const { return m_session != nullptr; }
    // The engine's work in hand is abandoned (its worker ended), the document's pages written so
    // far are removed, and the documents after it are not started. Nothing happens outside
    // Converting().
    void requestStop();
    // The document being converted; empty between documents and outside a run.
    QString currentDocument() const;

    // Asks before a run when another instance of the word processor is running, until the user
    // once chose to go on; true: do not run. The command line answers for itself (see cli/).
    virtual bool WordOpenCancels();
    virtual ~BatchRun() = default;
    // Where "Do not ask again" in that question is kept; without it the question has no check box.
    void setSettings(SettingsStore *settings) { m_settings = settings; }

protected:
    RunHost &m_host;

private:
    bool m_runInProgress = false;
    RunSession *m_session = nullptr;
    bool m_goOnWithOfficeOpen = false;
    SettingsStore *m_settings = nullptr;
};

} // namespace folivane
