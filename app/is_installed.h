#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace folivane {

class Prompt;

// Why no word-processor instance could be created, or nothing when one could (and was told to
// quit again). Never fails.
using EngineProbe = std::function<std::optional<QString>()>;
std::optional<QString> WhyWordCannotBeDriven();
inline bool WordCanBeDriven() { return !WhyWordCannotBeDriven(); }

// What the user reads when no word-processor instance can be created; the engine's own
// reason is its last line.
QString WordMissingMessage(const QString &reason);

// Returns when the probe finds an instance can be created; otherwise explains what to check
// and calls endProgram, which in the program does not return.
void IsInstalled(Prompt &prompt, const EngineProbe &probe, const std::function<void()> &endProgram);

} // namespace folivane
