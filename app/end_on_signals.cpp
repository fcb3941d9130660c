/*
 * The handler reports the signal on standard error, then exits at once with 128 plus its number,
 * e.g. 143 for SIGTERM.
 */
#include "app/end_on_signals.h"

#include "run/shutdown.h"

#include <cstdio>

namespace folivane {

std::unique_ptr<InterruptWatch> EndProgramOnSignals()
{
    return std::make_unique<InterruptWatch>([](int signalNumber) {
        std::fprintf(stderr, "folivane: ended by %s; pages being written were removed.\n", qPrintable(SignalName(signalNumber)));
        EndProgramNow(128 + signalNumber);
    });
}

} // namespace folivane
