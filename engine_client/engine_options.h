#pragma once

#include "common/conversion_options.h"
#include "engine/render_mode.h"

#include <QString>

namespace folivane::word {

// How engine workers are found and started. The environment is read here only, once: where the
// engine, LibreOffice and the profiles are, the worker's messages, the default silence limit.
// A run's own choices (render route, linked pictures, limit) are laid over it by ForRun.
struct EngineOptions {
    QString officeProgramFolder = QStringLiteral("/usr/lib/libreoffice/program"); // $FOLIVANE_OFFICE_PATH
    QString workerExecutable;        // $FOLIVANE_ENGINE; empty: folivane-engine beside the running executable
    QString profilesFolder;          // $FOLIVANE_ENGINE_PROFILES; empty: <cache>/folivane/engine
    bool workerStderr = false;       // $FOLIVANE_ENGINE_STDERR set: the worker's messages reach our stderr
    int requestTimeoutSeconds = kDefaultTimeoutSeconds; // $FOLIVANE_ENGINE_TIMEOUT; a worker silent this long is stopped
    bool keepWorkerWarm = true;      // reuse the worker for the next document of a run
    int documentsPerWorker = 50;     // then it is replaced, so that its memory cannot keep growing
    int idleWorkerSeconds = 30;      // a warm worker nobody asked for in this time is ended
    engine::RenderMode renderMode = engine::RenderMode::Auto; // how the worker draws pages
    bool followLinks = false;        // every linked picture on this machine is loaded, not only those beside the document
    int maxTimeSeconds = kDefaultMaxTimeSeconds; // a document still being converted after this long is stopped; 0: none
    int maxMemoryMegabytes = 0;      // a worker's resident memory limit; 0: none

    static EngineOptions FromEnvironment();
    // The process's options with the run's render route and, when it sets one, its limit.
    static EngineOptions ForRun(const ConversionOptions &run);
    // The profile folder base of our workers.
    QString effectiveProfilesFolder() const;
};

// The process's options, which a pool without options of its own starts workers with: the
// environment's, until a test replaces them.
void SetEngineOptions(const EngineOptions &options);
EngineOptions CurrentEngineOptions();

} // namespace folivane::word
