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
#include <filesystem>
#include <stdexcept>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace folivane::engine {
namespace {

// Poppler's complaints about a PDF go nowhere: the export is our own, and stderr is the client's.
void Quiet(ErrorCategory, Goffset, const char *) {}

} // namespace

// One drawing device for all pages of a PDF, as pdftoppm keeps one: its fonts and rasterised
// glyphs are reused from page to page instead of being made again for every page.
struct PrintPages::Pdf {
    // The file, mapped: Poppler reads a file a few hundred bytes per call, and a copy in memory
    // would hold its pictures (uncompressed) twice.
    struct Mapping {
        void *at = MAP_FAILED;
        std::size_t size = 0;
        ~Mapping()
        {
            if (at != MAP_FAILED)
                ::munmap(at, size);
        }
    } file;
    std::unique_ptr<PDFDoc> doc;
    std::unique_ptr<SplashOutputDev> device;
};

PrintPages::PrintPages(std::string folder, Exporter exporter) : m_folder(std::move(folder)), m_export(std::move(exporter))
{
    setErrorCallback(Quiet);
    if (!globalParams)
        globalParams = std::make_unique<GlobalParams>();
    std::error_code ec;
    fs::remove_all(m_folder, ec);
    fs::create_directories(m_folder, ec);
}

PrintPages::~PrintPages() = default;

void PrintPages::invalidate() { m_pdf.reset(); }

PrintPages::Pdf &PrintPages::pdf()
{
    if (m_pdf)
        return *m_pdf;
    const std::string path = m_folder + "/printed.pdf";
    std::error_code ec;
    fs::create_directories(m_folder, ec);
    struct Remove {
        const std::string &path;
        ~Remove() { std::error_code ignored; fs::remove(path, ignored); }
    } remove{path};
    m_export(path);
    auto loaded = std::make_unique<Pdf>();
    const auto unreadable = [] { return std::runtime_error("The document's printed pages (PDF) could not be read back."); };
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size > 0) {
            loaded->file.size = static_cast<std::size_t>(st.st_size);
            loaded->file.at = ::mmap(nullptr, loaded->file.size, PROT_READ, MAP_PRIVATE, fd, 0);
        }
        if (fd >= 0)
            ::close(fd); // the mapping keeps the file, and its name goes below
    }
    if (loaded->file.at == MAP_FAILED)
        throw unreadable();
    loaded->doc = std::make_unique<PDFDoc>(
        new MemStream(static_cast<const char *>(loaded->file.at), 0, static_cast<Goffset>(loaded->file.size), Object(objNull)));
    if (!loaded->doc->isOk())
        throw unreadable();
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
    if (!pdf.doc->getPage(page))
        throw std::runtime_error("The printed page " + std::to_string(page) + " could not be read.");
    // Refused before painting, as the tiled path refuses it: the picture must fit one frame.
    const PixelSize size{std::max(1, static_cast<int>(std::lround(pdf.doc->getPageMediaWidth(page) * dpi / 72.0))),
                         std::max(1, static_cast<int>(std::lround(pdf.doc->getPageMediaHeight(page) * dpi / 72.0)))};
    if (const std::string refusal = OversizedPage(page, size, dpi); !refusal.empty())
        throw std::runtime_error(refusal);
    // The crop box, unrotated, not printing: as Poppler's own page renderer draws a page.
    pdf.doc->displayPageSlice(pdf.device.get(), page, dpi, dpi, 0, false, true, false, -1, -1, -1, -1);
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
