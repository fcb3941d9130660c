#pragma once

// What LibreOffice keeps for the life of its process from the documents it opened, and lets show
// in the pages of the next one: the authors of tracked changes (whose colour is their place in
// Writer's list) and the addresses of documents opened in a view (a link to one is drawn as
// visited). Reset before every document, so that its pages are those a fresh worker draws.

#include <cstddef>
#include <vector>

namespace folivane::engine {

class OfficeHistory {
public:
    // With LibreOffice started and before any document: the state every document starts from.
    void remember();
    // With no document open (an open one's tracked changes point into the list of authors).
    void forget();

private:
    void *m_visited = nullptr;                 // LibreOffice's table of visited addresses
    std::vector<unsigned char> m_visitedFresh; // that table as LibreOffice started
};

} // namespace folivane::engine
