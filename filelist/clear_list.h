#pragma once

#include "common/prompt.h"
#include "common/window_pointer.h"

namespace folivane {

class FileListView;

// "Clear List": empties the list; the column stays. While the window is busy it says why not.
void PushButton3_Click(Prompt &prompt, WindowPointer &pointer, FileListView &list);

} // namespace folivane
