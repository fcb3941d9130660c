#pragma once

#include "common/prompt.h"
#include "common/window_pointer.h"
#include "convert/document_state.h"
#include "convert/page_range.h"

#include <QString>

#include <memory>

namespace folivane {

namespace word {
class WorkerPool;
}
class RunStems;
// The bar's value in percent when `done` of `count` pages of a document are done and the
// document owns the stretch from `fromPercent` to `toPercent` of the bar.
double PagesPercent(double fromPercent, double toPercent, int done, int count);

// What a batch run and the page export read and drive: the window binds it to its controls,
// the command line to its arguments. Values are read at the moment they are needed.
class RunHost : public WindowPointer {
public:
    virtual int entryCount() = 0;
    // Entry text at a 1-based position; throws Failure when there is no such entry.
    virtual QString entryText(int position) = 0;
    virtual bool option1Selected() = 0;   // "Save results to this folder:"
    virtual bool option2Selected() = 0;   // "Save results in folder of original file"
    virtual QString outputFolderText() = 0;
    virtual void setProgressValue(double percent) = 0;
    virtual void setProgressCaption(const QString &caption) = 0;
    virtual Prompt &prompt() = 0;
    // The pages to paint and write, by their number in the document; the window wants every one.
    virtual PageRange wantedPages() { return {}; }
    // Told after each document; the window has no use for it, the command line sums it up.
    virtual void documentFinished(const QString &path, int pagesWritten, int failuresReported)
    {
        (void)path, (void)pagesWritten, (void)failuresReported;
    }

    // Asked by the page export before each page: true ends the document after the page in hand.
    virtual bool stopRequested() { return false; }
    // Told when a run starts converting and when it has ended, for the window's start button.
    virtual void runningChanged(bool running) { (void)running; }
    // For the window's list: the run has read entries 1..count (an earlier run's states are
    // over), and then each document's state by its place among them.
    virtual void documentsTaken(int count) { (void)count; }
    virtual void documentState(int place, const DocumentState &state) { (void)place, (void)state; }

    // Set by the batch run for its duration; null when a document is exported on its own.
    RunStems *runStems = nullptr;
    // The engine workers of the run's owner (the window, a command-line run); null: the
    // process's default pool.
    std::shared_ptr<word::WorkerPool> enginePool;
    // The batch run gives each document its stretch of the bar; the page export reports its
    // pages, and the bar moves within that stretch. Without a run a document owns the whole bar.
    void setDocumentStretch(double fromPercent, double toPercent)
    {
        m_stretchFrom = fromPercent;
        m_stretchTo = toPercent;
    }
    virtual void pagesDone(int done, int count) { setProgressValue(PagesPercent(m_stretchFrom, m_stretchTo, done, count)); }

private:
    double m_stretchFrom = 0;
    double m_stretchTo = 100;
};

} // namespace folivane
