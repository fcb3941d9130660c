#pragma once

// The selection as the page export moves it, page-granular and free of I/O: what is left of the
// document, where the selection's anchor and active end lie, and what a cut takes.
//
// Positions run from 0 to the number of remaining pages: position k is the start of remaining
// page k+1, the last position is the end of the document.

#include <vector>

namespace folivane::word {

class PageSelection {
public:
    // The document's page count (cut pages included). A new count keeps the pages cut so far.
    void setPageCount(int pages);
    int pageCount() const { return m_pageCount; }

    int remainingCount() const;
    int anchor() const { return m_anchor; }
    int active() const { return m_active; }

    // To the end of the document, extending the selection (EndKey to the story's end).
    void extendToEnd();
    // The insertion point to the start of the remaining page (1-based; past the last: the end).
    void goToPage(int page);
    // The active end up by count lines, at least a page per move from a page's start, never past
    // the start of the document.
    void extendUp(int lines);

    // Engine page numbers (1-based) of the selected pages, in order.
    std::vector<int> selectedPages() const;
    // The selected pages leave the document; the insertion point stays where they began.
    void cut();

private:
    std::vector<int> remaining() const;

    int m_pageCount = 0;
    std::vector<bool> m_cut;
    int m_anchor = 0;
    int m_active = 0;
};

} // namespace folivane::word
