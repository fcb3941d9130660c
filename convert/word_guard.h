#pragma once

#include "common/prompt.h"

namespace folivane {

// True when the user already has the word processor running (not one of our engine workers).
bool IsWordRunning();

// Asks whether to go on when the word processor is already running; true: the run must not start.
bool WordOpenCancels(Prompt &prompt);

} // namespace folivane
