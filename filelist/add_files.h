#pragma once

#include "common/prompt.h"

#include <QString>
#include <QStringList>

namespace folivane {

class FileListView;

// The file dialog fails with this number when the chosen names do not fit its result.
inline constexpr int kTooManyFilesError = 20476;
inline constexpr qsizetype kLargestSelectionText = 30000;

// Title and filters of the add-files dialog; the first filter, every document type, is the active one.
QString AddFilesDialogTitle();
QStringList AddFilesDialogFilters();

// Length of the one text a multiple selection comes back as: for one file its path; for more,
// the folder (no final "/" unless it is the root) and, per file, a separator and the name.
qsizetype SelectionTextLength(const QStringList &paths);

// Maps filters in the form "Label (patterns)" for QFileDialog: "*.*" there shows only names
// with a dot, so it becomes "*", which shows every file; letters match in either case, as
// the dialog itself compares names case-sensitively; the label is kept.
QStringList QtFileDialogFilters(const QStringList &filters);

// "Add Word File(s)": asks for files and appends them in dialog order.
void PushButton1_Click(Prompt &prompt, FileListView &list);

} // namespace folivane
