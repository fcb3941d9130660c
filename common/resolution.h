#pragma once

// The page resolutions Folivane accepts, in pixels per inch: from the command line, from the
// window's settings, and by the engine. Header only and free of Qt, so that the engine's worker
// reads the same pair.

namespace folivane {

inline constexpr int kMinDpi = 24;
inline constexpr int kMaxDpi = 600;
inline constexpr int kDefaultDpi = 96;

constexpr bool DpiAccepted(int dpi) { return dpi >= kMinDpi && dpi <= kMaxDpi; }

} // namespace folivane
