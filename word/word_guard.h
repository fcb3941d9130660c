#pragma once

#include "common/prompt.h"

namespace folivane {

// True when the user has the word processor open in a window; headless instances (other
// programs' background conversions, our engine workers) do not count.
bool IsWordRunning();

// Asks whether to go on when the word processor is already running; true: the run must not start.
bool WordOpenCancels(Prompt &prompt);

} // namespace folivane
