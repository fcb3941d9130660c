#include "engine/print_pages.h"

#include "engine/page_layout.h"

#include <algorithm>
#include <cmath>
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace folivane::engine {
namespace {

// Poppler's complaints about a PDF go nowhere: the export is our own, and stderr is the client's.
void Quiet(const std::string &, void *) {}

} // namespace

PrintPages::PrintPages(std::string folder, Exporter exporter) : m_folder(std::move(folder)), m_export(std::move(exporter))
{
    poppler::set_debug_error_function(Quiet, nullptr);
    std::error_code ec;
    fs::remove_all(m_folder, ec);
    fs::create_directories(m_folder, ec);
}

PrintPages::~PrintPages() = default;

void PrintPages::invalidate() { m_pdf.reset(); }

poppler::document &PrintPages::pdf()
{
    if (m_pdf)
        return *m_pdf;
    const std::string path = m_folder + "/printed.pdf";
    std::error_code ec;
    fs::create_directories(m_folder, ec);
    struct Remove {
        const std::string &path;
        // Poppler keeps the file open, so the name can go as soon as it is loaded.
        ~Remove() { std::error_code ignored; fs::remove(path, ignored); }
    } remove{path};
    m_export(path);
    std::unique_ptr<poppler::document> loaded(poppler::document::load_from_file(path));
    if (!loaded || loaded->is_locked())
        throw std::runtime_error("The document's printed pages (PDF) could not be read back.");
    m_pdf = std::move(loaded);
    return *m_pdf;
}

int PrintPages::count() { return pdf().pages(); }

void PrintPages::render(int page, int dpi, Writer &out)
{
    poppler::document &doc = pdf();
    if (page < 1 || page > doc.pages())
        throw std::runtime_error("The document has no page " + std::to_string(page) + ".");
    std::unique_ptr<poppler::page> p(doc.create_page(page - 1));
    if (!p)
        throw std::runtime_error("The printed page " + std::to_string(page) + " could not be read.");
    poppler::page_renderer renderer;
    // As pdftoppm draws by default: smoothed shapes and text, no font hinting, on white paper.
    renderer.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing);
    renderer.set_paper_color(0xffffffff);
    renderer.set_image_format(poppler::image::format_rgb24);
    // Refused before painting, as the tiled path refuses it: the picture must fit one frame.
    const poppler::rectf box = p->page_rect(poppler::media_box);
    const PixelSize size{std::max(1, static_cast<int>(std::lround(box.width() * dpi / 72.0))),
                         std::max(1, static_cast<int>(std::lround(box.height() * dpi / 72.0)))};
    if (const std::string refusal = OversizedPage(page, size, dpi); !refusal.empty())
        throw std::runtime_error(refusal);
    const poppler::image image = renderer.render_page(p.get(), dpi, dpi);
    if (!image.is_valid() || image.width() <= 0 || image.height() <= 0)
        throw std::runtime_error("The printed page " + std::to_string(page) + " could not be drawn.");
    const int width = image.width();
    const int height = image.height();
    out.i32(width).i32(height);
    unsigned char *rgb = reinterpret_cast<unsigned char *>(out.reserveBytes(static_cast<std::size_t>(width) * height * 3));
    // format_rgb24 rows hold R, G, B bytes per pixel, each row padded to a multiple of 4 bytes.
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y, rgb += row)
        std::memcpy(rgb, image.const_data() + static_cast<std::size_t>(y) * image.bytes_per_row(), row);
}

} // namespace folivane::engine
