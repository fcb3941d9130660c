#include "engine/print_pages.h"

#include "engine/page_layout.h"

#include <Error.h>
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <SplashOutputDev.h>
#include <Stream.h>
#include <splash/SplashBitmap.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <stdexcept>

namespace folivane::engine {
namespace {

// What Poppler reported since the last Take(). Warnings are of PDF it draws correctly anyway;
// stderr is the client's, so nothing is printed. Pages are drawn on one thread.
class PopplerErrors {
public:
    static void Record(ErrorCategory category, Goffset, const char *message)
    {
        if (category == errSyntaxWarning || !message || Harmless(message))
            return;
        std::string &all = Text();
        if (all.size() < 1000)
            all += (all.empty() ? "" : "; ") + std::string(message);
    }
    static std::string Take() { return std::exchange(Text(), std::string()); }

private:
    // LibreOffice writes some links (of footnote anchors, among others) without a proper rectangle;
    // Poppler says so, and a link draws nothing either way.
    static bool Harmless(const char *message) { return std::strcmp(message, "Bad bounding box for annotation") == 0; }

    static std::string &Text()
    {
        static std::string text;
        return text;
    }
};

} // namespace

// The whole process's: LibreOffice may export on threads of its own, and the engine does
// nothing else while it answers a request.
static double ProcessCpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// One drawing device for all pages of a PDF, as pdftoppm keeps one: its fonts and rasterised
// glyphs are reused from page to page instead of being made again for every page.
struct PrintPages::Pdf {
    std::string bytes; // the PDF, compressed as LibreOffice wrote it; Poppler reads it in place
    std::unique_ptr<PDFDoc> doc;
    std::unique_ptr<SplashOutputDev> device;
    std::vector<int> pages; // the printed page of each of its pages

    // Width and height in points of its page (Poppler's number), turned as it is drawn.
    std::pair<double, double> size(int page) const
    {
        const double across = doc->getPageCropWidth(page), down = doc->getPageCropHeight(page);
        return doc->getPageRotate(page) % 180 != 0 ? std::pair{down, across} : std::pair{across, down};
    }

    // The PDF's own number (1-based) of a printed page; 0 when it does not hold it.
    int find(int page) const
    {
        const auto at = std::lower_bound(pages.begin(), pages.end(), page);
        return at != pages.end() && *at == page ? static_cast<int>(at - pages.begin()) + 1 : 0;
    }
};

PrintPages::PrintPages(Exporter exporter, Counter counter) : m_export(std::move(exporter)), m_count(std::move(counter))
{
    setErrorCallback(PopplerErrors::Record);
    if (!globalParams)
        globalParams = std::make_unique<GlobalParams>();
}

PrintPages::~PrintPages() = default;

void PrintPages::invalidate()
{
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
    loaded->bytes = m_export(range);
    m_exportSeconds += ProcessCpuSeconds() - started;
    PopplerErrors::Take();
    loaded->doc = std::make_unique<PDFDoc>(
        new MemStream(loaded->bytes.data(), 0, static_cast<Goffset>(loaded->bytes.size()), Object(objNull)));
    const std::string errors = PopplerErrors::Take();
    if (!loaded->doc->isOk() || !errors.empty())
        throw std::runtime_error("The document's printed pages (PDF) could not be read back" +
                                 (errors.empty() ? std::string(".") : " (Poppler: " + errors + ")."));
    if (range.empty())
        for (int p = 1; p <= loaded->doc->getNumPages(); ++p)
            loaded->pages.push_back(p);
    // The count and the print must agree, or page N would not be printed page N.
    if (loaded->doc->getNumPages() != static_cast<int>(loaded->pages.size()))
        throw std::runtime_error("LibreOffice printed " + std::to_string(loaded->doc->getNumPages()) + " page(s) for pages " +
                                 range + " of its layout of " + std::to_string(m_pages) + ".");
    m_printedPages += static_cast<int>(loaded->pages.size());
    // As pdftoppm draws by default: smoothed shapes and text, no font hinting, on white paper.
    SplashColor paper = {0xff, 0xff, 0xff};
    loaded->device = std::make_unique<SplashOutputDev>(splashModeRGB8, 4, false, paper, true, splashThinLineDefault);
    loaded->device->setFontAntialias(true);
    loaded->device->setFreeTypeHinting(false, false);
    loaded->device->setVectorAntialias(true);
    loaded->device->startDoc(loaded->doc.get());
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
        m_pages = m_pdf->doc->getNumPages();
    }
    return m_pages;
}

PrintPages::Pdf &PrintPages::pdfHolding(int printed, int &page)
{
    if (printed < 1 || printed > count())
        throw std::runtime_error("The document has no page " + std::to_string(printed) + ".");
    Pdf &pdf = this->pdf(printed);
    page = pdf.find(printed); // Poppler's number of it
    PopplerErrors::Take();
    if (!pdf.doc->getPage(page))
        throw std::runtime_error("The printed page " + std::to_string(printed) + " could not be read.");
    return pdf;
}

std::pair<double, double> PrintPages::pageSize(int printed)
{
    int page = 0;
    return pdfHolding(printed, page).size(page);
}

void PrintPages::render(int printed, int dpi, Writer &out)
{
    int page = 0;
    Pdf &pdf = pdfHolding(printed, page);
    // Refused before painting, as the tiled path refuses it: the picture must fit one frame.
    const auto [across, down] = pdf.size(page);
    const PixelSize size = PagePixels(across, down, dpi);
    if (const std::string refusal = OversizedPage(printed, size, dpi); !refusal.empty())
        throw std::runtime_error(refusal);
    // The crop box, unrotated, not printing: as Poppler's own page renderer draws a page, on a
    // picture of our size (Poppler's own would round to the nearer pixel), from the top left.
    pdf.doc->displayPageSlice(pdf.device.get(), page, dpi, dpi, 0, false, true, false, 0, 0, size.width, size.height);
    if (const std::string errors = PopplerErrors::Take(); !errors.empty())
        throw std::runtime_error("The printed page " + std::to_string(printed) + " could not be drawn correctly (Poppler: " + errors + ").");
    const SplashBitmap *bitmap = pdf.device->getBitmap();
    if (!bitmap || bitmap->getWidth() <= 0 || bitmap->getHeight() <= 0)
        throw std::runtime_error("The printed page " + std::to_string(printed) + " could not be drawn.");
    const int width = bitmap->getWidth();
    const int height = bitmap->getHeight();
    out.i32(width).i32(height);
    unsigned char *rgb = reinterpret_cast<unsigned char *>(out.reserveBytes(static_cast<std::size_t>(width) * height * 3));
    // Rows of R, G, B bytes per pixel, each row padded to a multiple of 4 bytes.
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y, rgb += row)
        std::memcpy(rgb, bitmap->getDataPtr() + static_cast<std::size_t>(y) * bitmap->getRowSize(), row);
}

} // namespace folivane::engine
