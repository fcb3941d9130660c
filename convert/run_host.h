#pragma once

#include "common/prompt.h"
#include "common/window_pointer.h"
#include "convert/page_range.h"

#include <QString>

namespace folivane {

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
};

} // namespace folivane
