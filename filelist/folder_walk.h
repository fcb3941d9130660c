#pragma once

#include "common/prompt.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace folivane {

// Extends a set of folders (each ending in "/") with all their subfolders, level by level, so
// the set ends up in breadth-first order: the given folders, their children, grandchildren...
// Symbolic links to folders are followed, but no folder is entered twice, so link loops end.
// A folder whose subfolders cannot be read because it is gone or access is denied is dropped
// from the set, so its own files are not listed either. Yields to the event loop once per
// folder and once per subfolder, and looks at each folder once. Unexpected failures are reported
// through the prompt. Subfolders whose names are not valid text cannot be entered; they go to
// unnamed, when given, as native paths ending in "/", for the caller to report.
void GetSubDirectories2016(QStringList &folders, bool recurse, Prompt &prompt, QList<QByteArray> *unnamed = nullptr);

} // namespace folivane
