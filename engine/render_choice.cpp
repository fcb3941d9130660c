#include "engine/render_choice.h"

#include "engine/uno_bridge.h"

namespace folivane::engine {

RenderChoice ChooseRenderPath(RenderMode mode, UnoBridge &document)
{
    switch (mode) {
    case RenderMode::Print: return {true, "print asked for"};
    case RenderMode::Tiles: return {false, "tiles asked for"};
    case RenderMode::Auto: break;
    }
    // Tile painting drops upright glyphs of vertical lines above a size, and whole pages of them.
    const std::string vertical = document.verticalWriting();
    if (!vertical.empty())
        return {true, "vertical writing in " + vertical};
    // Over the corpus, tiles lost parts of drawings, text boxes, lines and metafile pictures that
    // the print has; only text and tables were drawn the same both ways.
    if (const int objects = document.drawnObjects(); objects > 0)
        return {true, std::to_string(objects) + " shapes, frames or pictures"};
    return {false, "text and tables only"};
}

} // namespace folivane::engine
