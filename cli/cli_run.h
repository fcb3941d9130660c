#pragma once

#include "cli/cli_options.h"

namespace folivane {

// Runs the whole conversion; returns the exit status.
int RunCommandLine(const CliOptions &options);

} // namespace folivane
