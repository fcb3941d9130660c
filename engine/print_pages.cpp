#include "engine/print_pages.h"

#include "engine/cpu_clock.h"
#include "engine/draw_ahead.h"
#include "engine/page_layout.h"
#include "engine/pdf_drawer.h"

#include <splash/SplashBitmap.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>

namespace folivane::engine {
namespace {

// Poppler keeps colour profiles and other state that it makes the first time a page is drawn, in
// the process's own memory, unguarded: other threads draw only once a page has been drawn.
std::atomic<bool> g_drawnOnce{false};

} // namespace

struct PrintPages::Pdf {
    std::shared_ptr<const std::string> bytes; // the drawer's; other threads draw it with their own
    std::vector<int> pages;                   // the printed page of each of its pages

    // The PDF's own number (1-based) of a printed page; 0 when it does not hold it.
    int find(int page) const
    {
        const auto at = std::lower_bound(pages.begin(), pages.end(), page);
        return at != pages.end() && *at == page ? static_cast<int>(at - pages.begin()) + 1 : 0;
    }
};

PrintPages::PrintPages(Exporter exporter, Counter counter)
    : m_export(std::move(exporter)), m_count(std::move(counter)), m_drawer(std::make_unique<PdfDrawer>()),
      m_ahead(std::make_unique<DrawAhead>())
{
}

PrintPages::~PrintPages() = default;

void PrintPages::invalidate()
{
    m_ahead->clear();
    m_pdf.reset();
    m_pages = -1;
    m_printedPages = 0;
}

void PrintPages::want(Spans wanted)
{
    // The print in hand stays: its pages are this layout's whatever is wanted, and where the
    // layout could not count them it is the whole document, which would be printed again.
    m_wanted = std::move(wanted);
}

std::vector<int> PrintPages::RunFrom(int page, int last, const Spans &wanted)
{
    const auto isWanted = [&](int p) {
        return wanted.empty() || std::any_of(wanted.begin(), wanted.end(), [p](const std::pair<int, int> &s) {
                   return p >= s.first && (s.second == 0 || p <= s.second);
               });
    };
    std::vector<int> run;
    for (int p = page; p <= last && static_cast<int>(run.size()) < kRunPages; ++p)
        if (p == page || isWanted(p))
            run.push_back(p);
    return run;
}

std::string PrintPages::RangeOf(const std::vector<int> &pages)
{
    std::string range;
    for (std::size_t i = 0; i < pages.size();) {
        std::size_t j = i;
        while (j + 1 < pages.size() && pages[j + 1] == pages[j] + 1)
            ++j;
        range += (range.empty() ? "" : ",") + std::to_string(pages[i]) + (j > i ? "-" + std::to_string(pages[j]) : std::string());
        i = j + 1;
    }
    return range;
}

PrintPages::Pdf &PrintPages::pdf(int page)
{
    if (m_pdf && m_pdf->find(page))
        return *m_pdf;
    m_pdf.reset(); // one run's PDF at a time
    std::vector<int> run = RunFrom(page, count(), m_wanted);
    const std::string range = RangeOf(run);
    load(range, std::move(run));
    return *m_pdf;
}

void PrintPages::load(const std::string &range, std::vector<int> pages)
{
    auto loaded = std::make_unique<Pdf>();
    loaded->pages = std::move(pages);
    const double started = ProcessCpuSeconds();
    loaded->bytes = std::make_shared<const std::string>(m_export(range));
    m_exportSeconds += ProcessCpuSeconds() - started;
    m_pdf.reset(); // not the drawer's any more, whatever follows
    m_drawer->open(loaded->bytes);
    const int printedPages = m_drawer->pageCount();
    if (range.empty())
        for (int p = 1; p <= printedPages; ++p)
            loaded->pages.push_back(p);
    // The count and the print must agree, or page N would not be printed page N.
    if (printedPages != static_cast<int>(loaded->pages.size()))
        throw std::runtime_error("LibreOffice printed " + std::to_string(printedPages) + " page(s) for pages " +
                                 range + " of its layout of " + std::to_string(m_pages) + ".");
    m_printedPages += static_cast<int>(loaded->pages.size());
    m_pdf = std::move(loaded);
}

int PrintPages::count()
{
    if (m_pages < 0)
        m_pages = m_count();
    if (m_pages < 0) {
        // No count before printing: the whole document is printed once, and its pages are
        // those of that PDF.
        load(std::string(), {});
        m_pages = m_drawer->pageCount();
    }
    return m_pages;
}

PrintPages::Pdf &PrintPages::pdfHolding(int printed, int &page)
{
    if (printed < 1 || printed > count())
        throw std::runtime_error("The document has no page " + std::to_string(printed) + ".");
    Pdf &pdf = this->pdf(printed);
    page = pdf.find(printed); // Poppler's number of it
    return pdf;
}

std::pair<double, double> PrintPages::pageSize(int printed)
{
    int page = 0;
    pdfHolding(printed, page);
    return m_drawer->size(page, printed);
}

void PrintPages::render(int printed, int dpi, Writer &out)
{
    int page = 0;
    pdfHolding(printed, page);
    const SplashBitmap &bitmap = m_drawer->draw(page, printed, dpi);
    g_drawnOnce = true;
    const int width = bitmap.getWidth();
    const int height = bitmap.getHeight();
    out.i32(width).i32(height);
    unsigned char *rgb = reinterpret_cast<unsigned char *>(out.reserveBytes(static_cast<std::size_t>(width) * height * 3));
    // Rows of R, G, B bytes per pixel, each row padded to a multiple of 4 bytes.
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y, rgb += row)
        std::memcpy(rgb, bitmap.getDataPtr() + static_cast<std::size_t>(y) * bitmap.getRowSize(), row);
}

void PrintPages::renderEncoded(int printed, int dpi, int threads, Writer &out)
{
    int page = 0;
    Pdf &pdf = pdfHolding(printed, page);
    // The pages after it in this print go to the other threads first, so that they are drawn
    // while this one is.
    const int helpers = g_drawnOnce ? std::max(0, threads - 1) : 0;
    for (std::size_t next = static_cast<std::size_t>(page); next < pdf.pages.size() && m_ahead->outstanding() < helpers; ++next)
        m_ahead->queue({pdf.bytes, static_cast<int>(next) + 1, pdf.pages[next], dpi}, helpers);
    if (std::optional<DrawAhead::Done> done = m_ahead->take(printed, dpi)) {
        if (!done->error.empty())
            throw std::runtime_error(done->error);
        out.text(done->png).i32(done->page.width).i32(done->page.height);
        m_encoded = done->page;
        return;
    }
    // Encoded straight into the reply.
    const EncodedPage encoded = m_drawer->drawEncoded(page, printed, dpi, out.openBytes());
    out.closeBytes();
    g_drawnOnce = true;
    out.i32(encoded.width).i32(encoded.height);
    m_encoded = encoded;
}

} // namespace folivane::engine
