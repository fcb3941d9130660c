#pragma once

// Everything one run converts its documents with, as one value: the command line builds it from
// its flags, the window from its settings; the run keeps it for its duration and hands it down
// to the page export and the engine client.

#include "common/engine_limits.h"
#include "common/page_range.h"
#include "common/resolution.h"
#include "engine/render_mode.h"

#include <QString>

namespace folivane {

enum class OutputPlacement {
    Folder,        // into outputFolder ("Save results to this folder:", --out)
    BesideSource,  // beside each document ("Save results in folder of original file", --beside)
    WorkingFolder, // neither chosen: the bare name, in the current folder
};

struct ConversionOptions {
    int dpi = kDefaultDpi;
    PageRange pages; // by their number in the document; every page by default
    engine::RenderMode render = engine::RenderMode::Auto;
    int timeoutSeconds = 0; // the engine's silence limit; 0: $FOLIVANE_ENGINE_TIMEOUT or 120
    OutputPlacement placement = OutputPlacement::Folder;
    QString outputFolder;
    // A box in pixels each page is fitted in, keeping its shape (0: that side is free); when set,
    // it decides the pages' size instead of dpi.
    int width = 0;
    int height = 0;
    // Every picture a document links to on this computer is loaded, not only those in its folder
    // or below (--follow-links, the window's setting).
    bool followLinks = false;
    // A document still being converted after this long is stopped (0: no limit).
    int maxTimeSeconds = kDefaultMaxTimeSeconds;
    // A worker past this much memory is stopped with its document (0: the default for one job).
    int maxMemoryMegabytes = 0;

    bool operator==(const ConversionOptions &) const = default;
};

} // namespace folivane
