#pragma once

#include "run/run_host.h"

#include <QString>
#include <QStringList>

namespace folivane {

struct ExportResult {
    int pagesWritten = 0;
    int failuresReported = 0;
    int pageCount = 0;   // the document's, as last read; 0 when it could not be read
    QStringList files;   // the page images written, in page order
    QStringList linksLeftOut; // pictures the document links to that were not loaded (not a failure)
    QString readWarning;      // LibreOffice warned of a read error, and read it all the same (not a failure)
};

// The document's warning about them, for its message: empty when every link was loaded.
QString LinksLeftOutWarning(const QString &documentPath, const QStringList &links);
// The document's read warning, for its message: empty when none.
QString ReadWarningOf(const QString &documentPath, const QString &readWarning);

// Turns one document into stem_1.png, stem_2.png, ... Every failing step is reported through the
// host's prompt and the export carries on; no failure reaches the caller. Only the host's wanted
// pages are painted and written, each under its page number; a wanted page past the end is reported.
ExportResult SaveDocAsPNG(RunHost &host, const QString &documentPath);

// The stem SaveDocAsPNG derives for a document, for deciding about it before it is converted:
// into the output folder (option 1), beside the document (option 2), or else the bare name.
QString OutputStem(const QString &documentPath, bool option1, bool option2, const QString &outputFolder);

} // namespace folivane
