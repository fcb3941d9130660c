#pragma once

// The page resolutions Folivane accepts, in pixels per inch: from the command line, from the
// window's settings, and by the engine. Header only and free of Qt, so that the engine's worker
// reads the same pair.

namespace folivane {

inline constexpr int kMinDpi = 24;
inline constexpr int kMaxDpi = 600;
inline constexpr int kDefaultDpi = 96;

constexpr bool DpiAccepted(int dpi) { return dpi >= kMinDpi && dpi <= kMaxDpi; }

// What the engine draws at: wider, since a page fitted in a box of pixels (--width, --height) is
// drawn at the resolution that makes it fit, which a small or large box puts outside the above.
inline constexpr int kLeastDrawDpi = 10;
inline constexpr int kMostDrawDpi = 1200;

constexpr bool DrawDpiAccepted(int dpi) { return dpi >= kLeastDrawDpi && dpi <= kMostDrawDpi; }

} // namespace folivane
