#pragma once

#include <QString>

namespace folivane {

// Attribute bits of a file or folder, with the values the folder rules compare against.
// Here: hidden = the name begins with "."; read-only = the owner cannot write; archive = a
// regular file; reparse point = a symbolic link. System is never set.
enum FileAttribute : int {
    AttrReadOnly = 1,
    AttrHidden = 2,
    AttrSystem = 4,
    AttrDirectory = 16,
    AttrArchive = 32,
    AttrReparsePoint = 1024,
};

// The attribute bits of a path (a final "/" is ignored); a symbolic link also carries the
// bits of its target. Throws Failure when the path does not exist.
int FileAttributes(const QString &path);

// What the folder rules ask of one path, found with a single look at the file system:
// whether it exists, whether it opens as a file (see FileCanBeOpened) and its attributes.
struct FileFacts {
    bool exists = false;
    bool opensAsFile = false;
    int attributes = 0;
};
FileFacts ExamineFile(const QString &path);
// The same for a native path, which need not be valid text.
FileFacts ExamineNative(const QByteArray &native);

// True for the root folder, written with one or more "/".
bool IsRootFolder(const QString &path);

} // namespace folivane
