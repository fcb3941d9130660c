#pragma once

// The bounds a run puts on each document's engine worker, with their ranges and defaults.

namespace folivane {

// The engine's silence limit (--timeout, $FOLIVANE_ENGINE_TIMEOUT), in seconds: up to a week, so
// that no deadline computed from it can overflow the clock.
inline constexpr int kDefaultTimeoutSeconds = 120;
inline constexpr int kLongestTimeoutSeconds = 7 * 24 * 3600;

// The whole-document budget (--max-time, the window's setting): a document that is still being
// converted after this many seconds is stopped, however busy its worker says it is. 0: none.
inline constexpr int kDefaultMaxTimeSeconds = 600;
inline constexpr int kLongestMaxTimeSeconds = 7 * 24 * 3600;

// A worker's memory (--max-memory), in megabytes of resident memory.
inline constexpr int kLeastMaxMemoryMegabytes = 256;
inline constexpr int kMostMaxMemoryMegabytes = 1024 * 1024;

// The default memory limit of one worker when a run converts jobs documents at once: a share of
// the machine's memory that leaves the user's session its own, at most 4 GB, at least 768 MB
// (LibreOffice alone takes about 250).
int DefaultMaxMemoryMegabytes(int jobs);

} // namespace folivane
