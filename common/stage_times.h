#pragma once

// Where a conversion's time goes, summed over every thread, for the speed benchmark: wall time
// inside each step and the CPU time it cost, this thread's and the engine worker's it waited
// for. Kept only when FOLIVANE_STAGE_TIMES=1, so that an ordinary run pays one branch per step.

#include <QString>

#include <ctime>
#include <sys/types.h>

namespace folivane {

// Load: open the document; Layout: lay it out to its end (the page count); Export: print a run
// of pages to PDF, as the engine reports it; Draw: draw a page from the PDF into RGB pixels and
// send them; Filter and Deflate are parts of Encode (the whole page file: pixels, filters,
// deflate, write, rename).
enum class Stage { Load, Layout, Export, Draw, Selection, Encode, Filter, Deflate, Wait };

bool StageTimesWanted();

// Adds the time from its construction to its end to a stage; with a worker's process id, the
// CPU time that process used meanwhile too.
class StageTimer {
public:
    explicit StageTimer(Stage stage, pid_t worker = 0);
    ~StageTimer();
    StageTimer(const StageTimer &) = delete;
    StageTimer &operator=(const StageTimer &) = delete;
    // Part of this step's time belongs to another stage, as the step itself reports it; never
    // more than this timer measures (a reply the worker gave ahead cost this step nothing).
    // Parts of one stage are moved again from that stage (encode's filter and deflate).
    void moveOut(Stage to, double seconds);

private:
    Stage m_stage;
    long long m_started = -1; // nanoseconds on the steady clock; -1 when not kept
    long long m_threadCpu = 0;
    clockid_t m_workerClock{};
    long long m_workerCpu = -1; // -1: no worker's clock
    long long m_moved[9] = {}; // nanoseconds, by stage
};

// "stages (summed over threads): load 7.80 s, ..." and "stage CPU (...): load 6.1 s, ...",
// two lines.
QString StageTimesSummary();

// Adds CPU time measured elsewhere (on an encoder's own thread) to a stage, as its wall time too.
void AddStageSeconds(Stage stage, double seconds);

} // namespace folivane
