#include "common/engine_limits.h"

#include <unistd.h>

#include <algorithm>

namespace folivane {

int DefaultMaxMemoryMegabytes(int jobs)
{
    const long long pages = ::sysconf(_SC_PHYS_PAGES);
    const long long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 4096;
    const long long machine = pages * pageSize / (1024 * 1024);
    return static_cast<int>(std::clamp(machine / (std::max(1, jobs) + 1), 768LL, 4096LL));
}

} // namespace folivane
