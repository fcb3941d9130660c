#include "filelist/file_attributes.h"

#include "common/failure.h"
#include "common/paths.h"

#include <QFile>

#include <sys/stat.h>

namespace folivane {

FileFacts ExamineFile(const QString &path)
{
    FileFacts facts;
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (path.isEmpty() || ::lstat(native.constData(), &st) != 0)
        return facts;
    facts.exists = true;
    int attributes = 0;
    bool resolved = true;
    if (S_ISLNK(st.st_mode)) {
        attributes |= AttrReparsePoint;
        struct stat target;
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

    QStringView name(path);
    while (name.size() > 1 && name.endsWith(kSeparator))
        name.chop(1);
    name = name.mid(name.lastIndexOf(kSeparator) + 1);
    if (name.startsWith(u'.') && name != u"." && name != u"..")
        attributes |= AttrHidden;

    facts.opensAsFile = resolved && S_ISREG(st.st_mode);
    facts.attributes = attributes;
    return facts;
}

int FileAttributes(const QString &path)
{
    const FileFacts facts = ExamineFile(path);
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
