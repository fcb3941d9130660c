/*
 * Starts the document engine only after the worker process has been confined with Landlock to the
 * first document's folder and the other places it needs. Later documents are accepted only from
 * that same folder, unless links are followed or confinement was never applied.
 */
#include "engine/confined_start.h"

#include "engine/failed.h"
#include "engine/landlock.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace folivane::engine {

std::string DocumentFolder(const std::string &path)
{
    if (path.empty())
        return {};
    std::error_code ec;
    const std::string folder = fs::absolute(path, ec).parent_path().string();
    char real[PATH_MAX];
    // realpath resolves links and ".." so the folder compares equal to the client's name for it;
    // on failure the folder is empty.
    return ::realpath(folder.c_str(), real) ? std::string(real) : std::string();
}

ConfinedStart::ConfinedStart(DocumentEngine &engine, WorkerPlaces places) : m_engine(engine), m_places(std::move(places))
{
    // With no Landlock support the reason is kept, and admit then starts the engine without
    // restricting files.
    if (LandlockAbi() < 1)
        m_unconfined = "this kernel has no Landlock";
}

void ConfinedStart::admit(const std::string &path)
{
    const std::string folder = DocumentFolder(path);
    if (m_engine.started()) {
        // Once started, a document is checked only when the worker is confined and links are not
        // followed.
        if (m_confined && !m_places.followLinks && folder != m_places.documentFolder)
            throw Failed{"The document engine reads the documents of another folder only.", true};
        return;
    }
    if (m_unconfined.empty()) {
        m_places.documentFolder = folder;
        // The rules are applied before the engine starts, so LibreOffice runs under them from the
        // first moment.
        const std::string problem = RestrictFiles(WorkerAccess(m_places));
        // A kernel with Landlock that refuses our rules is not a machine to convert untrusted
        // documents on silently.
        if (!problem.empty())
            throw Failed{"The document engine could not be confined to the document's folder: " + problem + ".", true};
        m_confined = true;
    }
    m_engine.start();
}

} // namespace folivane::engine
