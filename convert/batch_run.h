#pragma once

#include "convert/run_host.h"

namespace folivane {

// What the start button ("Start Saving As PNG") does: every list entry, in list order, becomes
// PNG pages, with progress on the host and "Done." at the end.
class BatchRun {
public:
    explicit BatchRun(RunHost &host) : m_host(host) {}

    // The start button's click. A click during a run is ignored.
    void PushButton2_Click();
    bool RunInProgress() const { return m_runInProgress; }

    // Asks before a run when another instance of the word processor is running; true: do not run.
    // The command line answers for itself (see cli/).
    virtual bool WordOpenCancels();
    virtual ~BatchRun() = default;

protected:
    RunHost &m_host;

private:
    bool m_runInProgress = false;
};

} // namespace folivane
