#pragma once

// LibreOffice is started in a worker only once the worker is confined to what its conversions
// need, and that depends on the first document: its folder (and below) is what the worker may
// read. A worker then serves documents of that folder only; the client gives a document of
// another folder to another worker.

#include "engine/document_engine.h"
#include "engine/worker_access.h"

#include <string>

namespace folivane::engine {

class ConfinedStart {
public:
    // places: all but the document folder, which the first document gives.
    ConfinedStart(DocumentEngine &engine, WorkerPlaces places);
    // Readies the engine for the document at path. On the first: confines the worker and starts
    // LibreOffice. Throws Failed for a document of another folder, or when LibreOffice cannot start.
    void admit(const std::string &path);
    // Why files cannot be confined on this machine; empty when they can.
    const std::string &unconfined() const { return m_unconfined; }

private:
    DocumentEngine &m_engine;
    WorkerPlaces m_places;
    std::string m_unconfined;
    bool m_confined = false;
};

// The real folder of the document at path, as the client names it too; empty when it has none.
std::string DocumentFolder(const std::string &path);

} // namespace folivane::engine
