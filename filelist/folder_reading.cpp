/*
 * Opens folders by native path and sorts names without regard to case, with exact comparison
 * breaking ties so the order is total.
 */
#include "filelist/folder_reading.h"

#include <algorithm>

namespace folivane {

FolderHandle OpenFolder(const QByteArray &native)
{
    return FolderHandle(::opendir(native.constData()));
}

bool NameBefore(const QString &a, const QString &b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    // For example, "a" and "A" compare equal ignoring case, so exact comparison places "A" first.
    return c != 0 ? c < 0 : a < b;
}

void SortNames(QStringList &names)
{
    std::sort(names.begin(), names.end(), NameBefore);
}

} // namespace folivane
