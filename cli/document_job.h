#pragma once

#include "cli/document_identity.h"
#include "cli/document_source.h"
#include "run/page_export.h"
#include "common/conversion_options.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <functional>

namespace folivane {

class FolderLocks;

// What every document of a command-line run is converted with.
struct ConversionSettings {
    ConversionOptions conversion; // the output folder absolute
    std::shared_ptr<word::EngineSource> engines; // the run's engine workers
    std::function<void()> pageDone; // from the converting thread, after each page; may be empty
    bool identify = false;     // the document's size, time and digest for the report
    bool replaceStale = false; // remove the images of pages past the end left by an older version
    FolderLocks *folderLocks = nullptr; // the folders the run holds against other runs
};

struct DocumentTask {
    ListedDocument document;
    QString stem;      // absolute and cleaned
    QString refusedBy; // the earlier document of the run that wrote images under the same stem
};

struct DocumentOutcome {
    ExportResult result;
    QStringList shown;    // what the conversion said, as it is printed
    QStringList failures; // the failure reports, without the request to send a screenshot
    double seconds = 0;
    DocumentIdentity identity; // as it was when its conversion began
    QStringList stale;         // images of pages past its end, left from an older version
    bool notStarted = false;   // the run stopped before its turn came
    QStringList warnings;      // what it said that is not a failure: linked pictures not loaded
    bool ok() const { return result.failuresReported == 0 && result.pagesWritten > 0; }
};

// Converts one document on the calling thread, with a worker of its own; what it says is kept
// for printing when the document's turn comes.
DocumentOutcome ConvertDocument(const DocumentTask &task, const ConversionSettings &settings);

} // namespace folivane
