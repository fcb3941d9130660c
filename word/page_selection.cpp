/*
 * Keeps a per-page cut mark and a selection given as two positions, anchor and active, over the
 * pages not yet cut. selectedPages maps the span between the two positions back to engine page
 * numbers. cut marks those pages and collapses the selection to where they began.
 */
#include "word/page_selection.h"

#include <algorithm>

namespace folivane::word {

void PageSelection::setPageCount(int pages)
{
    m_pageCount = std::max(0, pages);
    // Only grows, so m_cut always covers every page up to m_pageCount.
    if (static_cast<int>(m_cut.size()) < m_pageCount)
        m_cut.resize(static_cast<std::size_t>(m_pageCount), false);
}

std::vector<int> PageSelection::remaining() const
{
    std::vector<int> out;
    for (int p = 1; p <= m_pageCount; ++p)
        if (!m_cut[static_cast<std::size_t>(p - 1)])
            out.push_back(p);
    return out;
}

int PageSelection::remainingCount() const { return static_cast<int>(remaining().size()); }

void PageSelection::extendToEnd() { m_active = remainingCount(); }

void PageSelection::goToPage(int page)
{
    // With 3 pages left, page 2 gives position 1 and page 9 clamps to 3, the end.
    m_anchor = m_active = std::clamp(page - 1, 0, remainingCount());
}

// Each line counts as a whole page: from position 3, a count of 200 stops at 0.
void PageSelection::extendUp(int lines) { m_active = std::max(0, m_active - std::max(0, lines)); }

std::vector<int> PageSelection::selectedPages() const
{
    const std::vector<int> rest = remaining();
    const int r = static_cast<int>(rest.size());
    const int from = std::clamp(std::min(m_anchor, m_active), 0, r);
    const int to = std::clamp(std::max(m_anchor, m_active), 0, r);
    return std::vector<int>(rest.begin() + from, rest.begin() + to);
}

void PageSelection::cut()
{
    for (int page : selectedPages())
        m_cut[static_cast<std::size_t>(page - 1)] = true;
    // Example: anchor 1 and active 0 select the first remaining page; after the cut both are 0,
    // the start of what is now the first remaining page.
    m_anchor = m_active = std::min(m_anchor, m_active);
}

} // namespace folivane::word
