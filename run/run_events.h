#pragma once

// What a run tells its owner as it goes. The window and the command line each put it in their
// own words; a failure is told through the owner's Prompt (reportFailure), which words it too.

#include "run/document_state.h"

#include <QString>

namespace folivane {

class RunEvents {
public:
    virtual ~RunEvents() = default;
    // The document at `position` (from 1) of the run's `count` is started.
    virtual void documentStarted(const QString &path, int position, int count) { (void)path, (void)position, (void)count; }
    // `done` of the document's `count` pages are done (count 0: it could not be read).
    virtual void pageDone(const QString &path, int done, int count) { (void)path, (void)done, (void)count; }
    // The document is done with, converted or not.
    virtual void documentFinished(const QString &path, int pagesWritten, int failuresReported)
    {
        (void)path, (void)pagesWritten, (void)failuresReported;
    }
    // The run has ended: the progress goes back to rest.
    virtual void runEnded() {}
    // For the window's list: the run has read entries 1..count (an earlier run's states are
    // over), and then each document's state by its place among them.
    virtual void documentsTaken(int count) { (void)count; }
    virtual void documentState(int place, const DocumentState &state) { (void)place, (void)state; }
};

} // namespace folivane
