#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace folivane {

// What one batch run did, document by document, for the message that ends it.
struct RunOutcome {
    struct Stopped {
        QString path;
        int pagesDone = 0;
        int pageCount = 0;
    };

    QStringList converted;      // every page written, nothing reported
    QStringList failed;         // a failure reported, or no page written: "path: the first failure's words"
    QSet<QString> failedReasons; // "name: the first failure's words" of those, as unshown failures read
    std::optional<Stopped> stopped; // the document the user stopped in its middle
    int notStarted = 0;         // documents after a stop
    QStringList unshownFailures; // collected after the user chose not to stop, "name: description"
    QStringList warnings;       // what converted documents said that is not a failure (linked pictures not loaded, read warnings)
    QStringList pageFolders;    // folders holding the page images the run kept; two at most
    int pagesWritten = 0;       // page images the run kept

    // Notes the folders of page images the run keeps.
    void notePages(const QStringList &files);
    // The one folder that holds every page image the run kept; empty when there are none, or
    // when they lie in several folders (beside documents of different folders).
    QString pagesFolder() const { return pageFolders.size() == 1 ? pageFolders.front() : QString(); }

    bool allConverted() const { return failed.isEmpty() && !stopped && notStarted == 0; }
};

// "Done." when every document converted, with how many page images were written and where;
// otherwise how many converted, how many failed (which, and why), what a stop left undone, and
// the failures that were not shown during the run. Then the documents' warnings.
QString RunSummary(const RunOutcome &outcome);

class Prompt;
// The box that ends a run: RunSummary, with a button to open pagesFolder() when there is one.
// The folder is opened only when the user chooses that button; a desktop that cannot is said so.
void ShowRunEnding(Prompt &prompt, const RunOutcome &outcome, const QString &title);

} // namespace folivane
