#pragma once

#include "common/prompt.h"
#include "common/settings_store.h"
#include "common/window_pointer.h"

namespace folivane {

class FileListView;

// "Add All Word Files In Folder": asks for an extension and a folder (both remembered) and
// appends every matching file of the folder's tree, breadth first, with the window busy.
void PushButton4_Click(Prompt &prompt, SettingsStore &settings, WindowPointer &pointer, FileListView &list);

} // namespace folivane
