#pragma once

#include <QList>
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
    QStringList failed;         // a failure reported, or no page written
    std::optional<Stopped> stopped; // the document the user stopped in its middle
    int notStarted = 0;         // documents after a stop
    QStringList unshownFailures; // collected after the user chose not to stop, "name: description"
    QStringList warnings;       // what converted documents said that is not a failure (linked pictures not loaded)

    bool allConverted() const { return failed.isEmpty() && !stopped && notStarted == 0; }
};

// "Done." when every document converted; otherwise how many converted, how many failed (and
// which), what a stop left undone, and the failures that were not shown during the run. Then
// the documents' warnings.
QString RunSummary(const RunOutcome &outcome);

} // namespace folivane
