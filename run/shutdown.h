#pragma once

namespace folivane {

// Ends the program at once, even in the middle of a run: the engine worker is stopped and no
// half-written page is left behind, but nothing else is cleaned up or asked.
[[noreturn]] void EndProgramNow(int exitCode = 0);

} // namespace folivane
