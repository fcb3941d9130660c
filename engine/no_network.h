#pragma once

#include <string>

namespace folivane::engine {

// From now on no thread of this process, nor any program it runs, can open a network socket:
// every socket family but AF_UNIX is refused (the engine's own channel is open already), and so
// is io_uring, which could open one without the socket call. Returns an empty string when in
// force, else why not.
std::string RefuseNetwork();

} // namespace folivane::engine
