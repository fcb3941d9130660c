/*
 * Clears the file list in one numbered step or, while the window pointer shows busy, shows the
 * list's locked notice instead.
 */
#include "filelist/clear_list.h"

#include "common/error_report.h"
#include "filelist/file_list_view.h"

namespace folivane {

void PushButton3_Click(Prompt &prompt, WindowPointer &pointer, FileListView &list)
{
    Procedure proc(prompt, QStringLiteral("in Folivane2021/08/31.Form1.PushButton3_Click "));
    proc.step(100, [&] {
        if (pointer.isBusy())
            list.sayLocked();
        else
            list.clearEntries();
    });
}

} // namespace folivane
