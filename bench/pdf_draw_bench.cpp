// The engine's drawing of printed pages against MuPDF's, in one process, on the same PDFs: every
// page drawn at a resolution by the engine's own PrintPages (Poppler's Splash backend, as it
// ships) and by MuPDF's draw device onto a white RGB picture of the same size. Prints the CPU
// seconds of each (CLOCK_PROCESS_CPUTIME_ID; nothing else runs), their ratio, and how far their
// pixels are apart (share of pixels differing by more than 24 in a channel, mean difference).
//
//   pdf_draw_bench DPI PDF...
//
// No file is written; the PDFs are read once, before either library is timed.

#include "engine/page_layout.h"
#include "engine/print_pages.h"

extern "C" {
#include <mupdf/fitz.h>
}

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

double Cpu()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::string ReadAll(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

// The engine's own drawing: PrintPages over a PDF that is already printed. Pictures are kept
// only when asked: holding them would make every page's memory new to the process, a cost
// neither the engine nor a drawing tool pays.
std::vector<Picture> DrawWithSplash(const std::string &pdf, int dpi, bool keep)
{
    folivane::engine::PrintPages pages([&](const std::string &) { return pdf; }, [] { return -1; });
    std::vector<Picture> drawn;
    const int count = pages.count();
    for (int p = 1; p <= count; ++p) {
        folivane::engine::Writer out;
        pages.render(p, dpi, out);
        if (!keep)
            continue;
        folivane::engine::Reader in(out.data());
        Picture picture;
        picture.width = in.i32();
        picture.height = in.i32();
        const std::string_view bytes = in.view();
        picture.rgb.assign(bytes.begin(), bytes.end());
        drawn.push_back(std::move(picture));
    }
    return drawn;
}

// MuPDF: one context (and glyph cache) for the whole PDF, each page drawn onto white RGB of the
// engine's size for it (the crop box, rotated, rounded up).
std::vector<Picture> DrawWithMuPdf(fz_context *ctx, const std::string &pdf, int dpi, bool keep)
{
    std::vector<Picture> drawn;
    fz_buffer *buffer = fz_new_buffer_from_shared_data(ctx, reinterpret_cast<const unsigned char *>(pdf.data()), pdf.size());
    fz_stream *stream = fz_open_buffer(ctx, buffer);
    fz_document *doc = fz_open_document_with_stream(ctx, "application/pdf", stream);
    const int count = fz_count_pages(ctx, doc);
    const float scale = static_cast<float>(dpi) / 72.0f;
    for (int p = 0; p < count; ++p) {
        fz_page *page = fz_load_page(ctx, doc, p);
        const fz_rect bounds = fz_bound_page(ctx, page);
        const auto size = folivane::engine::PagePixels(bounds.x1 - bounds.x0, bounds.y1 - bounds.y0, dpi);
        fz_matrix ctm = fz_pre_translate(fz_scale(scale, scale), -bounds.x0, -bounds.y0);
        fz_pixmap *pixmap = fz_new_pixmap(ctx, fz_device_rgb(ctx), size.width, size.height, nullptr, 0);
        fz_clear_pixmap_with_value(ctx, pixmap, 0xff);
        fz_device *device = fz_new_draw_device(ctx, fz_identity, pixmap);
        fz_run_page(ctx, page, device, ctm, nullptr);
        fz_close_device(ctx, device);
        fz_drop_device(ctx, device);
        if (!keep) {
            fz_drop_pixmap(ctx, pixmap);
            fz_drop_page(ctx, page);
            continue;
        }
        Picture picture;
        picture.width = size.width;
        picture.height = size.height;
        const unsigned char *samples = fz_pixmap_samples(ctx, pixmap);
        const std::size_t row = static_cast<std::size_t>(size.width) * 3;
        picture.rgb.resize(row * size.height);
        for (int y = 0; y < size.height; ++y)
            std::copy_n(samples + static_cast<std::size_t>(y) * fz_pixmap_stride(ctx, pixmap), row, picture.rgb.data() + row * y);
        fz_drop_pixmap(ctx, pixmap);
        fz_drop_page(ctx, page);
        drawn.push_back(std::move(picture));
    }
    fz_drop_document(ctx, doc);
    fz_drop_stream(ctx, stream);
    fz_drop_buffer(ctx, buffer);
    return drawn;
}

// MuPDF reports its errors by longjmp: kept out of the caller's frame.
std::vector<Picture> TryMuPdf(fz_context *ctx, const std::string &pdf, int dpi, bool keep, const char *name)
{
    std::vector<Picture> drawn;
    fz_try(ctx) { drawn = DrawWithMuPdf(ctx, pdf, dpi, keep); }
    fz_catch(ctx) { std::fprintf(stderr, "MuPDF failed on %s: %s\n", name, fz_caught_message(ctx)); }
    return drawn;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: pdf_draw_bench DPI PDF...\n");
        return 2;
    }
    const int dpi = std::atoi(argv[1]);
    std::vector<std::string> pdfs;
    for (int i = 2; i < argc; ++i)
        pdfs.push_back(ReadAll(argv[i]));

    fz_context *ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    fz_register_document_handlers(ctx);
    fz_disable_icc(ctx);
    double splash = 0, mupdf = 0;
    long pages = 0, sizeDiffers = 0;
    double farShare = 0, meanDiff = 0;
    for (std::size_t i = 0; i < pdfs.size(); ++i) {
        double t = Cpu();
        DrawWithSplash(pdfs[i], dpi, false);
        splash += Cpu() - t;
        t = Cpu();
        TryMuPdf(ctx, pdfs[i], dpi, false, argv[i + 2]);
        mupdf += Cpu() - t;
        // Drawn again, untimed, to compare the pixels.
        const std::vector<Picture> a = DrawWithSplash(pdfs[i], dpi, true);
        const std::vector<Picture> b = TryMuPdf(ctx, pdfs[i], dpi, true, argv[i + 2]);
        for (std::size_t p = 0; p < a.size() && p < b.size(); ++p, ++pages) {
            if (a[p].width != b[p].width || a[p].height != b[p].height) {
                ++sizeDiffers;
                continue;
            }
            long far = 0;
            double sum = 0;
            for (std::size_t k = 0; k < a[p].rgb.size(); ++k) {
                const int d = std::abs(int(a[p].rgb[k]) - int(b[p].rgb[k]));
                sum += d;
                far += d > 24;
            }
            farShare += double(far) / double(a[p].rgb.size());
            meanDiff += sum / double(a[p].rgb.size());
        }
    }
    fz_drop_context(ctx);
    std::printf("%zu PDFs, %ld pages at %d dpi, drawn in this process onto white RGB\n", pdfs.size(), pages, dpi);
    std::printf("Poppler Splash (the engine's PrintPages): CPU %7.2f s  %5.1f ms/page\n", splash, 1000 * splash / double(pages));
    std::printf("MuPDF draw device:                        CPU %7.2f s  %5.1f ms/page  ratio to Splash %.3f\n", mupdf,
                1000 * mupdf / double(pages), mupdf / splash);
    std::printf("pixels: %ld pages of another size; else per page on average %.3f%% of samples differ by more than 24, "
                "mean difference %.3f\n",
                sizeDiffers, 100 * farShare / double(pages - sizeDiffers), meanDiff / double(pages - sizeDiffers));
    return 0;
}
