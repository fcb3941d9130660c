#pragma once

#include <QString>

namespace folivane {

inline constexpr QChar kSeparator = u'/';

// True for any existing entry (file, folder, ...); false for the empty text.
bool FileExists(const QString &path);
bool IsFolder(const QString &path);
// The path taken against the current folder when it is relative; the empty text stays empty.
// Nothing else is changed: ".." is left for the file system to resolve.
QString AbsolutePath(const QString &path);
// "~" and "~/..." stand for the home folder, as a shell reads them; other texts are unchanged.
QString ExpandHome(const QString &path);
// Text after the last "/".
QString FileNameOf(const QString &path);
// Text up to and including the last "/"; empty when there is none.
QString FolderOf(const QString &path);
// A leading run of "/" becomes one "/"; elsewhere "//" becomes "/" in one left-to-right pass.
QString NormalizeSlashes(const QString &path);
// Never fails: a missing or undeletable file is left as it is.
void DeleteFileQuietly(const QString &path);
// Deletes a file even when it is read-only; throws Failure when it cannot.
void ForceDeleteFile(const QString &path);
// The folder of the running executable, without a trailing "/".
QString ProgramFolder();

} // namespace folivane
