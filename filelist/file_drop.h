#pragma once

#include "common/prompt.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace folivane {

// What a drop of URLs holds, in drop order: the local paths, and apart from them the local
// items whose names are not valid text (as native paths), which no entry could name.
struct DroppedItems {
    QStringList paths;
    QList<QByteArray> unnamed;
    bool isEmpty() const { return paths.isEmpty() && unnamed.isEmpty(); }
};
DroppedItems ReadDroppedUrls(const QList<QUrl> &urls);

// Adds dropped items in drop order: a file as it is (no filter at all), a folder as the
// documents of its tree (kDocumentExtensions, any letter case), breadth first, by the folder
// rules (no "~" names, no writable dot-files); a folder without one is said to have none. Then
// one box names everything left out because its name is not valid text.
void DropPaths(const DroppedItems &items, Prompt &prompt, const std::function<void(const QString &)> &append);
void DropPaths(const QStringList &paths, Prompt &prompt, const std::function<void(const QString &)> &append);

} // namespace folivane
