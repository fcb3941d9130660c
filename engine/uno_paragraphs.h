#pragma once

// The paragraphs of a document's main text as the indent walk sees them, with their indents and
// the walk's changes. Part of the UNO module; every member throws std::runtime_error with a
// sentence for the user.

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace folivane::engine {

struct Paragraph {
    com::sun::star::uno::Reference<com::sun::star::beans::XPropertySet> props;
    com::sun::star::uno::Reference<com::sun::star::text::XTextRange> range;
    int firstPage = 0; // 0: not known yet
    int lastPage = 0;
};

// Every paragraph of a text in order; a table gives the paragraphs of its cells, row by row.
// Throws UNO's exceptions.
std::vector<Paragraph> WalkParagraphs(const com::sun::star::uno::Reference<com::sun::star::container::XEnumerationAccess> &text);

class ParagraphList {
public:
    using Text = com::sun::star::uno::Reference<com::sun::star::container::XEnumerationAccess>;

    // Another document: nothing of the last one is kept.
    void clear();
    // Left and right indent of every paragraph, in points.
    std::vector<std::pair<double, double>> indents(const Text &text);
    void setIndent(const Text &text, int paragraph, bool right, double points);
    // Text of pages first..last (1-based, inclusive) in the current layout, one "\r" per paragraph.
    std::string pageText(const Text &text, const com::sun::star::uno::Reference<com::sun::star::text::XTextViewCursor> &viewCursor,
                         const com::sun::star::uno::Reference<com::sun::star::text::XPageCursor> &pageCursor, int first, int last);
    bool changed() const { return !m_changes.empty(); }
    // Makes this document's indent changes again in another copy of it.
    void applyChanges(const Text &copy) const;

private:
    const std::vector<Paragraph> &walked(const Text &text);

    std::vector<Paragraph> m_paragraphs;
    bool m_walked = false;
    std::vector<std::pair<double, double>> m_indents; // points, per paragraph, as last read or set
    bool m_indentsKnown = false;
    bool m_pagesKnown = false;
    std::map<std::pair<int, bool>, sal_Int32> m_changes; // (paragraph, right side): 1/100 mm
};

} // namespace folivane::engine
