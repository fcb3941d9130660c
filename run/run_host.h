#pragma once

#include "common/prompt.h"
#include "common/window_pointer.h"
#include "common/conversion_options.h"
#include "run/run_events.h"

#include <QString>

#include <memory>

namespace folivane {

namespace word {
class EngineSource;
}
class RunStems;
class FolderLocks;
// What a batch run and the page export read and drive: the window binds it to its controls,
// the command line to its arguments. The list is read when it is needed, the options once per
// run; the run's progress is told as events, which each owner words.
class RunHost : public WindowPointer, public RunEvents {
public:
    virtual int entryCount() = 0;
    // Entry text at a 1-based position; throws Failure when there is no such entry.
    virtual QString entryText(int position) = 0;
    // The options to convert with. A batch run reads them once, at its start, and keeps them.
    virtual ConversionOptions conversionOptions() = 0;
    bool option1Selected() { return conversionOptions().placement == OutputPlacement::Folder; }      // "Save results to this folder:"
    bool option2Selected() { return conversionOptions().placement == OutputPlacement::BesideSource; } // "Save results in folder of original file"
    QString outputFolderText() { return conversionOptions().outputFolder; }
    virtual Prompt &prompt() = 0;
    // The pages to paint and write, by their number in the document.
    PageRange wantedPages() { return conversionOptions().pages; }
    // Asked by the page export before each page: true ends the document after the page in hand.
    virtual bool stopRequested() { return false; }
    // Failures do not stop the run to be shown: they are listed at its end.
    virtual bool unattended() { return false; }
    // Told when a run starts converting and when it has ended, for the window's start button.
    virtual void runningChanged(bool running) { (void)running; }

    // Set by the batch run for its duration; null when a document is exported on its own.
    RunStems *runStems = nullptr;
    // The folders the run holds against other runs; null when a document is exported on its own.
    FolderLocks *folderLocks = nullptr;
    // The engines of the run's owner (the window's or a command-line run's workers, a test's
    // stand-in); null: the process's default pool of workers.
    std::shared_ptr<word::EngineSource> enginePool;
};

} // namespace folivane
