/*
 * Maps `done` of `count` pages into the span fromPercent..toPercent: 3 of 4 from 20 to 60 gives
 * 50.
 */
#include "run/run_host.h"

#include <algorithm>

namespace folivane {

double PagesPercent(double fromPercent, double toPercent, int done, int count)
{
    if (count <= 0)
        return fromPercent;
    const double share = static_cast<double>(std::clamp(done, 0, count)) / count;
    return fromPercent + (toPercent - fromPercent) * share;
}

} // namespace folivane
