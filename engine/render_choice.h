#pragma once

// Which way a document's pages are drawn (see render_mode.h), decided when it is opened.

#include "engine/render_mode.h"

#include <string>

namespace folivane::engine {

struct RenderChoice {
    bool print = false;
    std::string reason; // why, in a few words (for tracing and the benchmark)
};

RenderChoice ChooseRenderPath(RenderMode mode);

} // namespace folivane::engine
