#pragma once

#include "run/document_state.h"

#include <QIcon>
#include <QString>

namespace folivane {

class FileListView;

// How the list shows a document's state in a run: the words of its tooltip, and its icon.
QString DocumentStateText(const DocumentState &state);
QIcon DocumentStateIcon(DocumentState::Kind kind);

// Shows the state on the entry that holds the run's document at `place`, wherever a drag has
// moved it; nothing when the entry has been removed.
void ShowDocumentState(FileListView &list, int place, const DocumentState &state);

} // namespace folivane
