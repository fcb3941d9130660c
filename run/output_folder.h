#pragma once

#include <QString>

namespace folivane {

// Why page images cannot be created in folder (it is gone, not a folder, or not writable), as
// the end of a sentence; empty when they can. Tried by creating and removing a file, so that a
// read-only file system and access rules the permission bits do not show are found too.
QString OutputFolderProblem(const QString &folder);

// Removes what a run killed outright left in folder: its hidden page files being written
// (.fv-XXXXXX) and probes, once they are a minute old. For a folder this run holds, where no
// other run of ours writes.
void RemoveLeftPageFiles(const QString &folder);

} // namespace folivane
