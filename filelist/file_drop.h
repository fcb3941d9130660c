#pragma once

#include "common/prompt.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace folivane {

// The local paths of a dropped URL list, in drop order; other URLs are left out.
QStringList DroppedPaths(const QList<QUrl> &urls);

// Adds dropped items in drop order: a file as it is (no filter at all), a folder as every file
// of its tree, breadth first, by the folder rules (no "~" names, no writable dot-files).
void DropPaths(const QStringList &paths, Prompt &prompt, const std::function<void(const QString &)> &append);

} // namespace folivane
