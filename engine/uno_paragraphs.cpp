// The indent walk's paragraphs: see uno_paragraphs.h.

#include "engine/uno_paragraphs.h"

#include "engine/office_message.h"
#include "engine/uno_text.h"

#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextTable.hpp>

#include <cmath>
#include <stdexcept>

namespace css = com::sun::star;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace folivane::engine {
namespace {

// UNO lengths are in 1/100 mm, and a point is 25.4/72 mm, so 72 pt = 2540 and 1 pt ≈ 35.28.
constexpr double kHundredthMmPerPoint = 2540.0 / 72.0;

// right true gives ParaRightMargin, false gives ParaLeftMargin.
rtl::OUString IndentProperty(bool right) { return right ? rtl::OUString("ParaRightMargin") : rtl::OUString("ParaLeftMargin"); }

// Depth first, in enumeration order: each paragraph is appended; a table is entered cell by cell
// through getCellNames, and the same recursion reaches a table nested in a cell. Elements without
// service info, or of any other service, are skipped.
void Collect(const Reference<css::container::XEnumerationAccess> &text, std::vector<Paragraph> &into)
{
    Reference<css::container::XEnumeration> e = text->createEnumeration();
    while (e->hasMoreElements()) {
        Any element = e->nextElement();
        Reference<css::lang::XServiceInfo> info(element, UNO_QUERY);
        if (!info.is())
            continue;
        if (info->supportsService("com.sun.star.text.Paragraph")) {
            Paragraph p;
            // A paragraph lacking a property set or text range throws, and the whole walk fails.
            p.props.set(element, UNO_QUERY_THROW);
            p.range.set(element, UNO_QUERY_THROW);
            into.push_back(std::move(p));
        } else if (info->supportsService("com.sun.star.text.TextTable")) {
            Reference<css::text::XTextTable> table(element, UNO_QUERY_THROW);
            for (const auto &name : table->getCellNames()) {
                // A cell that cannot be enumerated is skipped.
                Reference<css::container::XEnumerationAccess> cell(table->getCellByName(name), UNO_QUERY);
                if (cell.is())
                    Collect(cell, into);
            }
        }
    }
}

} // namespace

std::vector<Paragraph> WalkParagraphs(const Reference<css::container::XEnumerationAccess> &text)
{
    std::vector<Paragraph> paragraphs;
    Collect(text, paragraphs);
    return paragraphs;
}

// Every flag goes false, so the next call walks, reads indents and finds pages again. Clearing
// m_changes makes applyChanges do nothing until setIndent runs again.
void ParagraphList::clear()
{
    m_paragraphs.clear();
    m_walked = false;
    m_indents.clear();
    m_indentsKnown = false;
    m_pagesKnown = false;
    m_changes.clear();
}

// The list is the whole walk or nothing: a walk that fails midway is not kept, so that no later
// step takes part of the document for all of it.
const std::vector<Paragraph> &ParagraphList::walked(const Text &text)
{
    if (!m_walked) {
        m_paragraphs = WalkParagraphs(text);
        m_walked = true;
    }
    return m_paragraphs;
}

// Returns a copy of the cache. The first call reads every paragraph once, then caches the result.
std::vector<std::pair<double, double>> ParagraphList::indents(const Text &text)
{
    // Indents change only through setIndent, which keeps this list current: the page export
    // walks every paragraph on every page, and reading them all again each time is costly.
    if (m_indentsKnown)
        return m_indents;
    try {
        walked(text);
        m_indents.reserve(m_paragraphs.size());
        Sequence<rtl::OUString> names(2);
        names.getArray()[0] = IndentProperty(false);
        names.getArray()[1] = IndentProperty(true);
        for (const auto &p : m_paragraphs) {
            sal_Int32 left = 0, right = 0;
            // Both in one call: a paragraph's property lookup costs more than the values.
            Reference<css::beans::XMultiPropertySet> both(p.props, UNO_QUERY);
            // Paragraphs without XMultiPropertySet fall back to two single reads.
            if (both.is()) {
                const Sequence<Any> values = both->getPropertyValues(names);
                // A value that is not an integer leaves that side at 0.
                values[0] >>= left;
                values[1] >>= right;
            } else {
                p.props->getPropertyValue(IndentProperty(false)) >>= left;
                p.props->getPropertyValue(IndentProperty(true)) >>= right;
            }
            // Example: a left margin of 2540 (1/100 mm) becomes 72 pt.
            m_indents.emplace_back(left / kHundredthMmPerPoint, right / kHundredthMmPerPoint);
        }
        m_indentsKnown = true;
    } catch (const css::uno::Exception &e) {
        // The partial list is dropped and m_indentsKnown stays false, so a later call reads
        // everything again.
        m_indents.clear();
        throw std::runtime_error(Explained("LibreOffice could not list the document's paragraphs", Utf8(e.Message)));
    }
    return m_indents;
}

void ParagraphList::setIndent(const Text &text, int paragraph, bool right, double points)
{
    // Walking first is needed for the range check; reading the indents here also fills the cache.
    if (!m_walked)
        indents(text);
    // paragraph is 0-based and the message is 1-based: index 5 is reported as "number 6".
    if (paragraph < 0 || paragraph >= static_cast<int>(m_paragraphs.size()))
        throw std::runtime_error("The document has no paragraph number " + std::to_string(paragraph + 1) + ".");
    try {
        // Rounded to the nearest 1/100 mm: 10 pt is 352.78, stored as 353.
        const sal_Int32 value = static_cast<sal_Int32>(std::lround(points * kHundredthMmPerPoint));
        auto &props = m_paragraphs[static_cast<std::size_t>(paragraph)].props;
        props->setPropertyValue(IndentProperty(right), Any(value));
        // For each paragraph and side, the latest value wins. What is recorded is the value sent,
        // not the one the document kept.
        m_changes[{paragraph, right}] = value;
        if (m_indentsKnown) {
            // If the read-back is not an integer, the value sent is cached instead.
            sal_Int32 stored = value; // what the document keeps, after its own rounding
            props->getPropertyValue(IndentProperty(right)) >>= stored;
            auto &cached = m_indents[static_cast<std::size_t>(paragraph)];
            (right ? cached.second : cached.first) = stored / kHundredthMmPerPoint;
        }
        // Page numbers found by pageText no longer hold, so they are found again on the next call.
        m_pagesKnown = false; // the layout moves
    } catch (const css::uno::Exception &e) {
        throw std::runtime_error(Explained("LibreOffice could not change the paragraph's indent", Utf8(e.Message)));
    }
}

// Once per layout, finds each paragraph's first and last page by moving the view cursor to its
// start and end and asking the page cursor. It then joins the text of every paragraph that
// overlaps pages first..last.
std::string ParagraphList::pageText(const Text &text, const Reference<css::text::XTextViewCursor> &viewCursor,
                                    const Reference<css::text::XPageCursor> &pageCursor, int first, int last)
{
    try {
        walked(text);
        if (!m_pagesKnown) {
            // The pages on which each paragraph starts and ends, in the current layout.
            for (auto &p : m_paragraphs) {
                try {
                    // false moves the cursor without selecting.
                    viewCursor->gotoRange(p.range->getStart(), false);
                    p.firstPage = pageCursor->getPage();
                    viewCursor->gotoRange(p.range->getEnd(), false);
                    p.lastPage = pageCursor->getPage();
                } catch (const css::uno::RuntimeException &) {
                    // A paragraph the view cursor cannot reach (hidden text) is on no page.
                    p.firstPage = p.lastPage = 0;
                }
            }
            // After the walk, the view is left at the start of page 1.
            pageCursor->jumpToFirstPage();
            pageCursor->jumpToStartOfPage();
            m_pagesKnown = true;
        }
        std::string result;
        for (const auto &p : m_paragraphs) {
            // Overlap test: a paragraph on pages 2–3 is included for first=3, last=5. A hidden
            // paragraph (0/0) is left out whenever first is at least 1.
            if (p.lastPage < first || p.firstPage > last)
                continue;
            result += Utf8(p.range->getString());
            result += '\r';
        }
        return result;
    } catch (const css::uno::Exception &e) {
        throw std::runtime_error(Explained("LibreOffice could not read the text of the page", Utf8(e.Message)));
    }
}

// Walks the copy afresh and sets each recorded 1/100 mm value by index, which assumes the copy's
// paragraphs come in the same order. The map runs by paragraph, left side before right.
void ParagraphList::applyChanges(const Text &copy) const
{
    if (m_changes.empty())
        return;
    try {
        std::vector<Paragraph> paragraphs = WalkParagraphs(copy);
        for (const auto &[at, value] : m_changes) {
            // Only the upper bound needs checking, since setIndent rejects negative numbers. This
            // runtime_error is not a UNO exception, so the catch below lets it through unchanged.
            if (at.first >= static_cast<int>(paragraphs.size()))
                throw std::runtime_error("The document has fewer paragraphs when opened again to print it.");
            paragraphs[static_cast<std::size_t>(at.first)].props->setPropertyValue(IndentProperty(at.second), Any(value));
        }
    } catch (const css::uno::Exception &e) {
        throw std::runtime_error(Explained("LibreOffice could not change the paragraph's indent to print it", Utf8(e.Message)));
    }
}

} // namespace folivane::engine
