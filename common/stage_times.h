#pragma once

// Where a conversion's time goes, summed over every thread, for the speed benchmark. Kept only
// when FOLIVANE_STAGE_TIMES=1, so that an ordinary run pays one branch per step.

#include <QString>

namespace folivane {

enum class Stage { Load, Paint, Selection, Encode, Wait };

bool StageTimesWanted();

// Adds the time from its construction to its end to a stage.
class StageTimer {
public:
    explicit StageTimer(Stage stage);
    ~StageTimer();
    StageTimer(const StageTimer &) = delete;
    StageTimer &operator=(const StageTimer &) = delete;

private:
    Stage m_stage;
    long long m_started = -1; // nanoseconds on the steady clock; -1 when not kept
};

// "stages: load 7.80 s, paint ...", one line.
QString StageTimesSummary();

} // namespace folivane
