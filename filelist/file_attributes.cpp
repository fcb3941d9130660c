/*
 * Gathers existence, openability and attribute bits for a path with one lstat and, for a link, one
 * stat of its target; FileAttributes and IsRootFolder are built on top of that.
 */
#include "filelist/file_attributes.h"

#include "common/failure.h"
#include "common/paths.h"

#include <QFile>

#include <sys/stat.h>

namespace folivane {

FileFacts ExamineNative(const QByteArray &native)
{
    FileFacts facts;
    struct stat st;
    if (native.isEmpty() || ::lstat(native.constData(), &st) != 0)
        return facts;
    facts.exists = true;
    int attributes = 0;
    bool resolved = true;
    if (S_ISLNK(st.st_mode)) {
        attributes |= AttrReparsePoint;
        struct stat target;
        // A broken link still exists and keeps its link bit, but gets neither the folder bit nor
        // the file bit and never opens as a file.
        resolved = ::stat(native.constData(), &target) == 0;
        if (resolved)
            st = target;
    }
    if (resolved && S_ISDIR(st.st_mode))
        attributes |= AttrDirectory;
    else if (resolved && S_ISREG(st.st_mode))
        attributes |= AttrArchive;
    if (!(st.st_mode & S_IWUSR))
        attributes |= AttrReadOnly;

    QByteArrayView name(native);
    while (name.size() > 1 && name.endsWith('/'))
        name.chop(1);
    // Only the last name counts once trailing "/" are cut: "/a/.x/" is hidden, while "/" leaves an
    // empty name and is not.
    name = name.sliced(name.lastIndexOf('/') + 1);
    if (name.startsWith('.') && name != "." && name != "..")
        attributes |= AttrHidden;

    facts.opensAsFile = resolved && S_ISREG(st.st_mode);
    facts.attributes = attributes;
    return facts;
}

FileFacts ExamineFile(const QString &path)
{
    return path.isEmpty() ? FileFacts() : ExamineNative(QFile::encodeName(path));
}

int FileAttributes(const QString &path)
{
    const FileFacts facts = ExamineFile(path);
    // A missing path throws Failure code 53 instead of returning zero bits.
    if (!facts.exists)
        throw Failure(QStringLiteral("File not found: %1").arg(path), 53);
    return facts.attributes;
}

bool IsRootFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    for (QChar c : path)
        if (c != kSeparator)
            return false;
    return true;
}

} // namespace folivane
