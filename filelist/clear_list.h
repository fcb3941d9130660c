#pragma once

#include "common/prompt.h"
#include "common/window_pointer.h"

namespace folivane {

class FileListView;

// "Clear List": empties the list unless the window is busy; the column stays.
void PushButton3_Click(Prompt &prompt, WindowPointer &pointer, FileListView &list);

} // namespace folivane
