#pragma once

#include <QImage>

namespace folivane {

// The automation layer's own clipboard: page pictures never touch the user's system clipboard.
class AutomationClipboard {
public:
    static void clear();
    static void setPicture(QImage picture);
    static QImage picture();
};

// The picture the last cut left on the automation clipboard; a null image when it holds none.
// Format 0 means any picture format (the only one there is).
QImage GetClipboardPicture(int format);

} // namespace folivane
