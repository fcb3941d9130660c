#include "filelist/file_attributes.h"

#include "common/failure.h"
#include "common/paths.h"

#include <QFile>

#include <sys/stat.h>

namespace folivane {

int FileAttributes(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (path.isEmpty() || ::lstat(native.constData(), &st) != 0)
        throw Failure(QStringLiteral("File not found: %1").arg(path), 53);
    int attributes = 0;
    if (S_ISLNK(st.st_mode)) {
        attributes |= AttrReparsePoint;
        struct stat target;
        if (::stat(native.constData(), &target) == 0)
            st = target;
    }
    if (S_ISDIR(st.st_mode))
        attributes |= AttrDirectory;
    else if (S_ISREG(st.st_mode))
        attributes |= AttrArchive;
    if (!(st.st_mode & S_IWUSR))
        attributes |= AttrReadOnly;

    QStringView name(path);
    while (name.size() > 1 && name.endsWith(kSeparator))
        name.chop(1);
    name = name.mid(name.lastIndexOf(kSeparator) + 1);
    if (name.startsWith(u'.') && name != u"." && name != u"..")
        attributes |= AttrHidden;
    return attributes;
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
