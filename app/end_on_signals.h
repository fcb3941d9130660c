#pragma once

#include "run/interrupt.h"

#include <memory>

namespace folivane {

// A logout (SIGHUP), a kill (SIGTERM), Ctrl-C or Ctrl-\ in the terminal that started the window
// end the program as closing it during a run does: unfinished pages are removed and the engines
// ended, and the program exits with 128 + the signal's number. Kept for the program's life.
std::unique_ptr<InterruptWatch> EndProgramOnSignals();

} // namespace folivane
