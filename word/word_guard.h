#pragma once

#include "common/prompt.h"

namespace folivane {

class SettingsStore;

// True when the user has the word processor open in a window; headless instances (other
// programs' background conversions, our engine workers) do not count.
bool IsWordRunning();

// Asks whether to go on when the word processor is already running; true: the run must not start.
// With settings the question offers "Do not ask again", and is not asked once the user went on
// with it ticked.
bool WordOpenCancels(Prompt &prompt, SettingsStore *settings = nullptr);

} // namespace folivane
