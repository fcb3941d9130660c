#pragma once

#include "engine/render_mode.h"

#include <QString>

namespace folivane::word {

// How the engine is found and run: read from the environment once, then adjusted by the
// program (command line, tests) before the first document.
struct EngineOptions {
    QString officeProgramFolder = QStringLiteral("/usr/lib/libreoffice/program"); // $FOLIVANE_OFFICE_PATH
    QString workerExecutable;        // $FOLIVANE_ENGINE; empty: folivane-engine beside the running executable
    QString profilesFolder;          // $FOLIVANE_ENGINE_PROFILES; empty: <cache>/folivane/engine
    bool workerStderr = false;       // $FOLIVANE_ENGINE_STDERR set: the worker's messages reach our stderr
    int dpi = 96;                    // page pictures' resolution
    int requestTimeoutSeconds = 120; // $FOLIVANE_ENGINE_TIMEOUT; a request that takes longer kills the worker
    bool keepWorkerWarm = true;      // reuse the worker for the next document of a run
    int documentsPerWorker = 50;     // then it is replaced, so that its memory cannot keep growing
    int idleWorkerSeconds = 30;      // a warm worker nobody asked for in this time is ended
    engine::RenderMode renderMode = engine::RenderMode::Auto; // how the worker draws pages
    bool followLinks = false;        // every linked picture on this machine is loaded, not only those beside the document

    static EngineOptions FromEnvironment();
    // The profile folder base of our workers.
    QString effectiveProfilesFolder() const;
};

// The options every new worker is started with; the environment's until set.
void SetEngineOptions(const EngineOptions &options);
EngineOptions CurrentEngineOptions();

} // namespace folivane::word
