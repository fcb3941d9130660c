#pragma once

#include "common/page_picture.h"

namespace folivane {

namespace word {
class Application;
}

// The picture the last cut of this application left on its own clipboard (page pictures never
// touch the user's system clipboard); a null image when it holds none. Throws ConsequentFailure
// when the document is not open or its engine is gone, since that was reported already. Format
// 0 means any picture format (the only one there is).
PagePicture GetClipboardPicture(const word::Application &app, int format);

} // namespace folivane
