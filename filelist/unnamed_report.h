#pragma once

#include "common/prompt.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace folivane {

// The text that names the files and folders (native paths, folders ending in "/") left out
// because their names are not valid text; each name shows its undecodable bytes as \xNN.
QString UnnamedPathsText(const QList<QByteArray> &paths);

// One box for all of them; nothing for none.
void ReportUnnamedPaths(Prompt &prompt, const QList<QByteArray> &paths);

} // namespace folivane
