#include "engine/render_choice.h"

namespace folivane::engine {

RenderChoice ChooseRenderPath(RenderMode mode)
{
    switch (mode) {
    case RenderMode::Print: return {true, "print asked for"};
    case RenderMode::Tiles: return {false, "tiles asked for"};
    case RenderMode::Auto: break;
    }
    // Against LibreOffice's print, tiles lost upright glyphs of vertical writing and parts of
    // drawings, text boxes, lines and metafile pictures; and the layout that LibreOfficeKit's view
    // makes while it loads can paginate differently from the print in any document, which nothing
    // cheaper than laying it out again can tell. Printing every document of the corpus cost 3%
    // more time than printing only those with vertical writing or drawn objects.
    return {true, "the pages as LibreOffice prints them"};
}

} // namespace folivane::engine
