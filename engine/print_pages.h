#pragma once

// Pages as LibreOffice prints them: the open document is exported to PDF inside the engine's own
// session, and pages are rasterised from that PDF with Poppler. Page N is printed page N; the page
// count is the print's, taken before printing. Only the pages that will be drawn are printed, a run of them at a time,
// so that the first page of a long document is drawn long before its last is printed and one PDF
// of at most kRunPages pages is held at once.

#include "engine/pdf_drawer.h"
#include "engine/protocol.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace folivane::engine {

class DrawAhead;

class PrintPages {
public:
    // The open document's printed pages in a page range such as "1-3,7" (in order): a PDF's bytes.
    using Exporter = std::function<std::string(const std::string &pageRange)>;
    // The open document's number of printed pages, as the print counts them before printing; -1
    // when LibreOffice gives no count (then the whole document is printed at once, to count them).
    using Counter = std::function<int()>;
    // Inclusive spans of printed pages, sorted and disjoint; a span to 0 runs to the last page.
    using Spans = std::vector<std::pair<int, int>>;
    // The most pages one export prints.
    static constexpr int kRunPages = 32;

    PrintPages(Exporter exporter, Counter counter);
    ~PrintPages();
    PrintPages(const PrintPages &) = delete;
    PrintPages &operator=(const PrintPages &) = delete;

    int count();
    // Appends i32 width, i32 height and the RGB rows (white paper) of a page (1-based) at dpi.
    // A page Poppler reports an error for is refused with Poppler's words, and nothing is appended.
    void render(int page, int dpi, Writer &out);
    // Appends the PNG file of a page (1-based) at dpi as a bytes field, then its i32 width and i32
    // height. The next pages of the print are drawn ahead on up to threads - 1 other threads.
    void renderEncoded(int page, int dpi, int threads, Writer &out);
    // The last page renderEncoded gave: its size and encoding time.
    const EncodedPage &lastEncoded() const { return m_encoded; }
    // Width and height in points of a page (1-based) as render draws it.
    std::pair<double, double> pageSize(int page);
    // The layout moved (or another document opened): the next use counts and exports again.
    void invalidate();
    // Only these pages will be asked for (empty: every page), until the next document.
    void want(Spans wanted);
    // Pages printed since the last invalidate (for tracing and tests).
    int printedPages() const { return m_printedPages; }
    // CPU seconds the engine spent printing to PDF since the last call (for the speed benchmark).
    double takeExportSeconds() { return std::exchange(m_exportSeconds, 0.0); }

    // The run of wanted pages that starts at page, ascending: at most kRunPages, none past last.
    static std::vector<int> RunFrom(int page, int last, const Spans &wanted);
    // Ascending pages as a page range: "1-3,7".
    static std::string RangeOf(const std::vector<int> &pages);

private:
    struct Pdf;
    Pdf &pdf(int page);
    // The PDF that holds a printed page, and the page's number in it.
    Pdf &pdfHolding(int printed, int &page);
    // Prints range ("": every page) and reads it back as the PDF in hand.
    void load(const std::string &range, std::vector<int> pages);

    Exporter m_export;
    Counter m_count;
    Spans m_wanted;
    int m_pages = -1; // the count, once read
    int m_printedPages = 0;
    double m_exportSeconds = 0;
    std::unique_ptr<Pdf> m_pdf;
    std::unique_ptr<PdfDrawer> m_drawer; // this thread's, for every PDF in turn
    std::unique_ptr<DrawAhead> m_ahead;
    EncodedPage m_encoded;
};

} // namespace folivane::engine
