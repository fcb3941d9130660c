#include "engine/memory_watch.h"

#include "engine/protocol.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace folivane::engine {
namespace {

// Often enough that a document filling memory as fast as it can passes the limit by little.
constexpr auto kInterval = std::chrono::milliseconds(20);

// Resident bytes, from the descriptor of /proc/self/statm kept open (read again from its start).
std::size_t Resident(int statm)
{
    char text[128];
    const ssize_t n = ::pread(statm, text, sizeof text - 1, 0);
    if (n <= 0)
        return 0;
    text[n] = '\0';
    unsigned long long size = 0, resident = 0;
    if (std::sscanf(text, "%llu %llu", &size, &resident) != 2)
        return 0;
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

} // namespace

void WatchMemory(std::size_t limitBytes)
{
    if (limitBytes == 0)
        return;
    const int statm = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (statm < 0)
        return;
    std::thread([statm, limitBytes] {
        for (;;) {
            if (Resident(statm) > limitBytes)
                ::_exit(kExitOverMemory);
            std::this_thread::sleep_for(kInterval);
        }
    }).detach();
}

} // namespace folivane::engine
