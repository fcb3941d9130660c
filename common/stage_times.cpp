/*
 * Accumulates wall-clock and CPU time per named stage in process-wide atomic counters, but only
 * when FOLIVANE_STAGE_TIMES is "1". A StageTimer measures from its construction to its
 * destruction. Its CPU time is the current thread's CPU clock plus, when a worker process is
 * given, that process's CPU clock. moveOut hands part of the measured time to another stage, and
 * AddStageSeconds adds time directly to both counters. StageTimesSummary prints each of the two
 * totals as one line.
 */
#include "common/stage_times.h"

#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <ctime>

namespace folivane {

namespace {

// The order must match the Stage values, which index these arrays; Line also relies on Deflate
// coming right after Filter.
constexpr std::array kNames{"load", "layout", "export", "draw", "selection", "encode", "filter", "deflate", "wait"};
std::array<std::atomic<long long>, kNames.size()> g_nanoseconds{};
std::array<std::atomic<long long>, kNames.size()> g_cpuNanoseconds{};

long long Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// -1 when the clock cannot be read (a worker that has ended).
long long Read(clockid_t clock)
{
    timespec t{};
    if (::clock_gettime(clock, &t) != 0)
        return -1;
    // For example, 2 s and 500000000 ns give 2500000000.
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

// "load 7.80 s, ...", encode's parts in brackets after it.
QString Line(const std::array<std::atomic<long long>, kNames.size()> &values)
{
    QStringList parts;
    for (std::size_t i = 0; i < kNames.size(); ++i)
        parts << QStringLiteral("%1 %2 s").arg(QLatin1String(kNames[i])).arg(values[i] / 1e9, 0, 'f', 2);
    const auto at = [](Stage s) { return static_cast<qsizetype>(s); };
    // Filter and Deflate appear inside Encode's entry, as in "encode 3.00 s (filter 1.00 s,
    // deflate 1.50 s)", and are then dropped as separate entries.
    parts[at(Stage::Encode)] += QStringLiteral(" (%1, %2)").arg(parts[at(Stage::Filter)], parts[at(Stage::Deflate)]);
    parts.remove(at(Stage::Filter), 2);
    return parts.join(QStringLiteral(", "));
}

} // namespace

bool StageTimesWanted()
{
    // The variable is read once per process, so changing it after the first call has no effect.
    static const bool wanted = qEnvironmentVariable("FOLIVANE_STAGE_TIMES") == QLatin1String("1");
    return wanted;
}

StageTimer::StageTimer(Stage stage, pid_t worker) : m_stage(stage)
{
    // When timing is not wanted, m_started keeps its initial value; the destructor and moveOut act
    // only when it is non-negative.
    if (!StageTimesWanted())
        return;
    // A worker's CPU clock is read only when a worker is named and its clock id can be obtained.
    if (worker > 0 && ::clock_getcpuclockid(worker, &m_workerClock) == 0)
        m_workerCpu = Read(m_workerClock);
    m_threadCpu = Read(CLOCK_THREAD_CPUTIME_ID);
    m_started = Now();
}

StageTimer::~StageTimer()
{
    if (m_started < 0)
        return;
    const auto i = static_cast<std::size_t>(m_stage);
    const long long wall = Now() - m_started;
    long long cpu = Read(CLOCK_THREAD_CPUTIME_ID) - m_threadCpu;
    if (m_workerCpu >= 0) {
        const long long worker = Read(m_workerClock);
        // A worker that has ended reads -1, which is below the start, so its time is left out.
        if (worker >= m_workerCpu)
            cpu += worker - m_workerCpu;
    }
    // What is moved out is counted in its own stage, and never more than was measured.
    long long wallLeft = wall;
    long long cpuLeft = cpu;
    // Time moved to Filter or Deflate is added to those stages but not taken from what is left;
    // wall 10 s with 3 s moved to load and 2 s to filter gives load +3, filter +2 and this stage
    // +7.
    for (std::size_t to = 0; to < kNames.size(); ++to) {
        // min caps each move at what remains, so the moved amounts never exceed the measurement.
        const long long movedWall = std::min(m_moved[to], wallLeft);
        const long long movedCpu = std::min(m_moved[to], cpuLeft);
        g_nanoseconds[to] += movedWall;
        g_cpuNanoseconds[to] += movedCpu;
        if (to != static_cast<std::size_t>(Stage::Filter) && to != static_cast<std::size_t>(Stage::Deflate)) {
            wallLeft -= movedWall;
            cpuLeft -= movedCpu;
        }
    }
    g_nanoseconds[i] += wallLeft;
    g_cpuNanoseconds[i] += cpuLeft;
}

void StageTimer::moveOut(Stage to, double seconds)
{
    // The test !(seconds > 0) also rejects NaN as well as zero and negative values.
    if (m_started < 0 || !(seconds > 0))
        return;
    m_moved[static_cast<std::size_t>(to)] += static_cast<long long>(seconds * 1e9);
}

void AddStageSeconds(Stage stage, double seconds)
{
    if (!StageTimesWanted() || !(seconds > 0))
        return;
    const auto i = static_cast<std::size_t>(stage);
    // Time added this way counts the same in both the wall and the CPU totals.
    g_nanoseconds[i] += static_cast<long long>(seconds * 1e9);
    g_cpuNanoseconds[i] += static_cast<long long>(seconds * 1e9);
}

QString StageTimesSummary()
{
    return QStringLiteral("stages (summed over threads): ") + Line(g_nanoseconds) + QStringLiteral("\n")
        + QStringLiteral("stage CPU (this process's threads and the engine workers they waited for): ") + Line(g_cpuNanoseconds);
}

} // namespace folivane
