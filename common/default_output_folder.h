#pragma once

#include <QString>
#include <QStringList>

namespace folivane {

// The first candidate that is an existing folder; empty when none is.
QString FirstExistingFolder(const QStringList &candidates);

// Where page images go until the user chooses: the desktop folder when there is one, else the
// pictures folder, else the home folder. Empty only when none of them exists.
QString DefaultOutputFolder();
// The same as the output folder box shows it: with a trailing "/"; empty when there is none.
QString DefaultOutputFolderText();

} // namespace folivane
