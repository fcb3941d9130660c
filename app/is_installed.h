#pragma once

#include <QString>

#include <functional>

namespace folivane {

class Prompt;

// What the user reads when no word-processor instance can be created.
QString WordMissingMessage();

// True when a new word-processor instance could be created and was told to quit again.
// Never fails.
bool WordCanBeDriven();

// Returns when the probe succeeds; otherwise explains what to check and calls endProgram,
// which in the program does not return.
void IsInstalled(Prompt &prompt, const std::function<bool()> &probe, const std::function<void()> &endProgram);

} // namespace folivane
