#pragma once

#include <cstddef>

namespace folivane::engine {

// Watches this process's resident memory from a thread of its own and ends the process with
// kExitOverMemory (protocol.h) as soon as it passes the limit, so that one document can never
// take the machine's memory from the user's session. 0: no limit.
void WatchMemory(std::size_t limitBytes);

} // namespace folivane::engine
