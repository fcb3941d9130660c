#pragma once

#include <QByteArray>
#include <QStringList>

#include <memory>

#include <dirent.h>

namespace folivane {

struct FolderCloser {
    void operator()(DIR *folder) const { ::closedir(folder); }
};
// An open folder for reading its entries; closed when the handle goes.
using FolderHandle = std::unique_ptr<DIR, FolderCloser>;

// Opens a folder by its native path; an empty handle when it cannot be opened (errno says why).
FolderHandle OpenFolder(const QByteArray &native);

// The order in which names are handed out, the alphabetical order a file manager shows:
// letters compared without regard to case, names equal that way in their exact order.
bool NameBefore(const QString &a, const QString &b);
void SortNames(QStringList &names);

} // namespace folivane
