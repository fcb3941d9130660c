#pragma once

// What a worker may reach on disk while it converts untrusted documents: the system and
// LibreOffice to run, the fonts and configuration LibreOffice reads, its own profile and
// temporary folder to write, and the documents' folder (and below) to read, where their linked
// pictures may be too. With --follow-links every local file may be read. Nothing else.

#include "engine/landlock.h"

#include <string>

namespace folivane::engine {

struct WorkerPlaces {
    std::string programDir;     // LibreOffice's program folder
    std::string engineDir;      // where this executable and its UNO module are
    std::string profile;        // the worker's own LibreOffice profile
    std::string tempDir;        // $TMPDIR, the worker's own
    std::string documentFolder; // the folder of the documents it converts (real path)
    bool followLinks = false;   // any local file may be read
};

FileAccess WorkerAccess(const WorkerPlaces &places);

} // namespace folivane::engine
