#pragma once

#include "common/error_report.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace folivane {

// Hands over, folder by folder in the set's order (each element ends in "/"), the paths of the
// files that match the pattern, except names beginning with "~", files that do not open and
// writable dot-files (hidden and archive, nothing else). Paths come with doubled "/" collapsed.
// Steps are reported through proc with the numbers of the folder-add procedure. Files the rules
// would take but whose names are not valid text go to unnamed, when given, as native paths.
void AppendFolderSetFiles(const QStringList &folders, const QString &pattern, Procedure &proc,
                          const std::function<void(const QString &)> &append, QList<QByteArray> *unnamed = nullptr);

} // namespace folivane
