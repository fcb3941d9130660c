#pragma once

// The processor time this process, or this thread, has used.

#include <chrono>
#include <ctime>

namespace folivane::engine {

inline std::chrono::nanoseconds CpuTime(clockid_t clock)
{
    timespec t{};
    ::clock_gettime(clock, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// Every thread's together: LibreOffice works on threads of its own too.
inline std::chrono::nanoseconds ProcessCpuTime() { return CpuTime(CLOCK_PROCESS_CPUTIME_ID); }
inline double ProcessCpuSeconds() { return std::chrono::duration<double>(ProcessCpuTime()).count(); }
inline double ThreadCpuSeconds() { return std::chrono::duration<double>(CpuTime(CLOCK_THREAD_CPUTIME_ID)).count(); }

} // namespace folivane::engine
