#pragma once

// Which way a document's pages are drawn (see render_mode.h), decided once per document when it
// has been opened.

#include "engine/render_mode.h"

#include <string>

namespace folivane::engine {

class UnoBridge;

struct RenderChoice {
    bool print = false;
    std::string reason; // why, in a few words (for tracing and the benchmark)
};

// Throws std::runtime_error when the document cannot be examined.
RenderChoice ChooseRenderPath(RenderMode mode, UnoBridge &document);

} // namespace folivane::engine
