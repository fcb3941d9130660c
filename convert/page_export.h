#pragma once

#include "convert/run_host.h"

#include <QString>

namespace folivane {

struct ExportResult {
    int pagesWritten = 0;
    int failuresReported = 0;
};

// Turns one document into stem_1.png, stem_2.png, ... Every failing step is reported through the
// host's prompt and the export carries on; no failure reaches the caller.
ExportResult SaveDocAsPNG(RunHost &host, const QString &documentPath);

} // namespace folivane
