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

// One drawing device for all pages of a PDF, as pdftoppm keeps one: its fonts and rasterised
// glyphs are reused from page to page instead of being made again for every page.
struct PrintPages::Pdf {
    std::string bytes; // the PDF, compressed as LibreOffice wrote it; Poppler reads it in place
    std::unique_ptr<PDFDoc> doc;
    std::unique_ptr<SplashOutputDev> device;
};

PrintPages::PrintPages(Exporter exporter) : m_export(std::move(exporter))
{
    setErrorCallback(PopplerErrors::Record);
    if (!globalParams)
        globalParams = std::make_unique<GlobalParams>();
}

PrintPages::~PrintPages() = default;

void PrintPages::invalidate() { m_pdf.reset(); }

PrintPages::Pdf &PrintPages::pdf()
{
    if (m_pdf)
        return *m_pdf;
    auto loaded = std::make_unique<Pdf>();
    loaded->bytes = m_export();
    PopplerErrors::Take();
    loaded->doc = std::make_unique<PDFDoc>(
        new MemStream(loaded->bytes.data(), 0, static_cast<Goffset>(loaded->bytes.size()), Object(objNull)));
    const std::string errors = PopplerErrors::Take();
    if (!loaded->doc->isOk() || !errors.empty())
        throw std::runtime_error("The document's printed pages (PDF) could not be read back" +
                                 (errors.empty() ? std::string(".") : " (Poppler: " + errors + ")."));
    // As pdftoppm draws by default: smoothed shapes and text, no font hinting, on white paper.
    SplashColor paper = {0xff, 0xff, 0xff};
    loaded->device = std::make_unique<SplashOutputDev>(splashModeRGB8, 4, false, paper, true, splashThinLineDefault);
    loaded->device->setFontAntialias(true);
    loaded->device->setFreeTypeHinting(false, false);
    loaded->device->setVectorAntialias(true);
    loaded->device->startDoc(loaded->doc.get());
    m_pdf = std::move(loaded);
    return *m_pdf;
}

int PrintPages::count() { return pdf().doc->getNumPages(); }

void PrintPages::render(int page, int dpi, Writer &out)
{
    Pdf &pdf = this->pdf();
    if (page < 1 || page > pdf.doc->getNumPages())
        throw std::runtime_error("The document has no page " + std::to_string(page) + ".");
    PopplerErrors::Take();
    if (!pdf.doc->getPage(page))
        throw std::runtime_error("The printed page " + std::to_string(page) + " could not be read.");
    // Refused before painting, as the tiled path refuses it: the picture must fit one frame.
    const bool sideways = pdf.doc->getPageRotate(page) % 180 != 0;
    const double across = pdf.doc->getPageCropWidth(page), down = pdf.doc->getPageCropHeight(page);
    const PixelSize size = sideways ? PagePixels(down, across, dpi) : PagePixels(across, down, dpi);
    if (const std::string refusal = OversizedPage(page, size, dpi); !refusal.empty())
        throw std::runtime_error(refusal);
    // The crop box, unrotated, not printing: as Poppler's own page renderer draws a page, on a
    // picture of our size (Poppler's own would round to the nearer pixel), from the top left.
    pdf.doc->displayPageSlice(pdf.device.get(), page, dpi, dpi, 0, false, true, false, 0, 0, size.width, size.height);
    if (const std::string errors = PopplerErrors::Take(); !errors.empty())
        throw std::runtime_error("The printed page " + std::to_string(page) + " could not be drawn correctly (Poppler: " + errors + ").");
    const SplashBitmap *bitmap = pdf.device->getBitmap();
    if (!bitmap || bitmap->getWidth() <= 0 || bitmap->getHeight() <= 0)
        throw std::runtime_error("The printed page " + std::to_string(page) + " could not be drawn.");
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
