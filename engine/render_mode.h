#pragma once

// How the document engine draws pages, chosen when a worker starts (folivane-engine --render NAME)
// and shared by the worker and its clients. Plain C++: both sides use it.
//
//   tiles  LibreOfficeKit paints each page from its on-screen layout: it can lose vertical text
//          and parts of drawings, and its pagination can drift from what LibreOffice prints.
//   print  the document, loaded as LibreOffice loads one to print it, is exported to PDF in the
//          engine and pages are rasterised from it: exactly the printed pages, and their count.
//   auto   the default: print, for every document (see render_choice.cpp).

#include <optional>
#include <string_view>

namespace folivane::engine {

enum class RenderMode { Auto, Tiles, Print };

inline constexpr const char *RenderModeName(RenderMode mode)
{
    switch (mode) {
    case RenderMode::Tiles: return "tiles";
    case RenderMode::Print: return "print";
    case RenderMode::Auto: break;
    }
    return "auto";
}

inline std::optional<RenderMode> ParseRenderMode(std::string_view name)
{
    for (RenderMode mode : {RenderMode::Auto, RenderMode::Tiles, RenderMode::Print})
        if (name == RenderModeName(mode))
            return mode;
    return std::nullopt;
}

} // namespace folivane::engine
