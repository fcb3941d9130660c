#include "engine/pdf_drawer.h"

#include "engine/cpu_clock.h"
#include "engine/page_layout.h"

#include <Error.h>
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <SplashOutputDev.h>
#include <Stream.h>
#include <splash/SplashBitmap.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace folivane::engine {
namespace {

// What Poppler reported, per thread: pages of one PDF are drawn on several. Warnings are of PDF
// it draws correctly anyway; stderr is the client's, so nothing is printed.
thread_local std::string t_errors;

// LibreOffice writes some links (of footnote anchors, among others) without a proper rectangle;
// Poppler says so, and a link draws nothing either way.
bool Harmless(const char *message) { return std::strcmp(message, "Bad bounding box for annotation") == 0; }

void RecordError(ErrorCategory category, Goffset, const char *message)
{
    if (category == errSyntaxWarning || !message || Harmless(message))
        return;
    if (t_errors.size() < 1000)
        t_errors += (t_errors.empty() ? "" : "; ") + std::string(message);
}

void SetUpPoppler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        setErrorCallback(RecordError);
        if (!globalParams)
            globalParams = std::make_unique<GlobalParams>();
    });
}

std::string Printed(int printed) { return "The printed page " + std::to_string(printed); }

// A drawing thread encodes page after page: it keeps what an A4 page at 600 dpi needs (its
// filtered rows and their deflated form, about 105 MB each) rather than fault it in again.
constexpr std::size_t kKeptEncoderBytes = std::size_t(128) << 20;

} // namespace

std::string TakePopplerErrors() { return std::exchange(t_errors, std::string()); }

PdfDrawer::PdfDrawer()
{
    SetUpPoppler();
    // As pdftoppm draws by default: smoothed shapes and text, no font hinting, on white paper,
    // in the rows of R, G and B bytes the encoder reads.
    SplashColor paper = {0xff, 0xff, 0xff};
    m_device = std::make_unique<SplashOutputDev>(splashModeRGB8, 4, false, paper, true, splashThinLineDefault);
    m_device->setFontAntialias(true);
    m_device->setFreeTypeHinting(false, false);
    m_device->setVectorAntialias(true);
}

void PdfDrawer::open(std::shared_ptr<const std::string> pdf)
{
    TakePopplerErrors();
    auto doc = std::make_unique<PDFDoc>(new MemStream(pdf->data(), 0, static_cast<Goffset>(pdf->size()), Object(objNull)));
    const std::string errors = TakePopplerErrors();
    if (!doc->isOk() || !errors.empty())
        throw std::runtime_error("The document's printed pages (PDF) could not be read back" +
                                 (errors.empty() ? std::string(".") : " (Poppler: " + errors + ")."));
    // The device lets go of the fonts of the PDF before, which goes after it.
    m_device->startDoc(doc.get());
    m_doc = std::move(doc);
    m_pdf = std::move(pdf);
}

PdfDrawer::~PdfDrawer() = default;

int PdfDrawer::pageCount() const { return m_doc->getNumPages(); }

std::pair<double, double> PdfDrawer::size(int page, int printed)
{
    TakePopplerErrors();
    if (page < 1 || page > m_doc->getNumPages() || !m_doc->getPage(page))
        throw std::runtime_error(Printed(printed) + " could not be read.");
    const double across = m_doc->getPageCropWidth(page), down = m_doc->getPageCropHeight(page);
    return m_doc->getPageRotate(page) % 180 != 0 ? std::pair{down, across} : std::pair{across, down};
}

const SplashBitmap &PdfDrawer::draw(int page, int printed, int dpi)
{
    // Refused before painting, as the tiled path refuses it: the picture must fit one frame.
    const auto [across, down] = size(page, printed);
    const PixelSize pixels = PagePixels(across, down, dpi);
    if (const std::string refusal = OversizedPage(printed, pixels, dpi); !refusal.empty())
        throw std::runtime_error(refusal);
    // The crop box, unrotated, not printing: as Poppler's own page renderer draws a page, on a
    // picture of our size (Poppler's own would round to the nearer pixel), from the top left.
    m_doc->displayPageSlice(m_device.get(), page, dpi, dpi, 0, false, true, false, 0, 0, pixels.width, pixels.height);
    if (const std::string errors = TakePopplerErrors(); !errors.empty())
        throw std::runtime_error(Printed(printed) + " could not be drawn correctly (Poppler: " + errors + ").");
    const SplashBitmap *bitmap = m_device->getBitmap();
    if (!bitmap || bitmap->getWidth() <= 0 || bitmap->getHeight() <= 0)
        throw std::runtime_error(Printed(printed) + " could not be drawn.");
    return *bitmap;
}

EncodedPage PdfDrawer::drawEncoded(int page, int printed, int dpi, std::string &out)
{
    const SplashBitmap &bitmap = draw(page, printed, dpi);
    const double started = ThreadCpuSeconds();
    png::RgbRows rows;
    rows.first = bitmap.getDataPtr();
    rows.stride = static_cast<std::size_t>(bitmap.getRowSize());
    rows.width = static_cast<std::size_t>(bitmap.getWidth());
    rows.height = static_cast<std::size_t>(bitmap.getHeight());
    rows.perMetreX = rows.perMetreY = png::PixelsPerMetre(dpi);
    const std::string problem = m_encoder.append(rows, out);
    m_encoder.trim(kKeptEncoderBytes);
    if (!problem.empty())
        throw std::runtime_error(Printed(printed) + " could not be encoded (" + problem + ").");
    return {bitmap.getWidth(), bitmap.getHeight(), ThreadCpuSeconds() - started, m_encoder.times()};
}

} // namespace folivane::engine
