#pragma once

// What one thread needs to draw pages of printed PDFs and encode them: a Poppler document over
// the PDF's bytes, one drawing device (its fonts and rasterised glyphs are reused from page to
// page, as pdftoppm keeps one) and one PNG encoder. The device's picture and the encoder's
// buffers are kept from one PDF to the next: fresh ones cost a page fault every 4 KiB.

#include "png/png_bytes.h"

#include <memory>
#include <string>
#include <utility>

class PDFDoc;
class SplashBitmap;
class SplashOutputDev;

namespace folivane::engine {

// A page drawn and encoded: its size in pixels, and the thread CPU seconds of its encoding.
struct EncodedPage {
    int width = 0;
    int height = 0;
    double encodeSeconds = 0;
    png::EncodeTimes parts;
};

class PdfDrawer {
public:
    PdfDrawer();
    ~PdfDrawer();
    PdfDrawer(const PdfDrawer &) = delete;
    PdfDrawer &operator=(const PdfDrawer &) = delete;

    // Reads a PDF (in place: it is kept until the next) and draws its pages from now on. Throws
    // std::runtime_error with the sentence the user sees when Poppler cannot read it; the PDF
    // drawn before stays.
    void open(std::shared_ptr<const std::string> pdf);
    // The PDF it draws; none before the first open.
    const std::shared_ptr<const std::string> &pdf() const { return m_pdf; }
    int pageCount() const;
    // Width and height in points of a page (Poppler's number, from 1), turned as it is drawn;
    // throws std::runtime_error naming the printed page when it cannot be read.
    std::pair<double, double> size(int page, int printed);
    // Draws a page at dpi; throws std::runtime_error with the user's sentence (naming the printed
    // page) when it cannot be drawn correctly or is too large. The picture lives until the next.
    const SplashBitmap &draw(int page, int printed, int dpi);
    // Draws a page and appends its PNG file to `out`.
    EncodedPage drawEncoded(int page, int printed, int dpi, std::string &out);

private:
    std::shared_ptr<const std::string> m_pdf;
    std::unique_ptr<PDFDoc> m_doc;
    std::unique_ptr<SplashOutputDev> m_device;
    png::Encoder m_encoder;
};

// What Poppler reported on this thread since the last call (errors, not warnings).
std::string TakePopplerErrors();

} // namespace folivane::engine
