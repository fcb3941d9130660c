#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace folivane {

// True exactly for an existing regular file (a symbolic link counts as its target) that the
// system lets us reach; folders, missing paths and special files give false. Never fails.
bool FileCanBeOpened(const QString &path);

// The names (without folder) of the files in one folder that match a wildcard pattern:
// "*" any run, "?" one character, letters compared without regard to case, and a final ".*"
// also matching names without any dot, so "*.*" means every file. Hidden files are included,
// folders are not, and only names FileCanBeOpened accepts are kept. The folder may end in "/"
// or not; a missing folder gives an empty list. Names come in SortNames order.
// Files that would be listed but whose names are not valid text go, as native names, to
// unnamed when it is given. Several patterns separated by ";" take a name matching any of them.
QStringList ListFolderFiles(const QString &folder, const QString &pattern, QList<QByteArray> *unnamed = nullptr);

// The wildcard test used by ListFolderFiles.
bool MatchesWildcard(QStringView name, QStringView pattern);

} // namespace folivane
