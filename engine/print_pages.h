#pragma once

// Pages as LibreOffice prints them: the open document is exported to PDF inside the engine's own
// session, and pages are rasterised from that PDF with Poppler. Page N is printed page N, and the
// page count is the PDF's. The export is made once and again only after the layout changed.

#include "engine/protocol.h"

#include <functional>
#include <memory>
#include <string>

namespace folivane::engine {

class PrintPages {
public:
    // The open document, as printed: the bytes of its PDF.
    using Exporter = std::function<std::string()>;

    explicit PrintPages(Exporter exporter);
    ~PrintPages();
    PrintPages(const PrintPages &) = delete;
    PrintPages &operator=(const PrintPages &) = delete;

    int count();
    // Appends i32 width, i32 height and the RGB rows (white paper) of a page (1-based) at dpi.
    // A page Poppler reports an error for is refused with Poppler's words, and nothing is appended.
    void render(int page, int dpi, Writer &out);
    // The layout moved (or another document opened): the next use exports again.
    void invalidate();

private:
    struct Pdf;
    Pdf &pdf();

    Exporter m_export;
    std::unique_ptr<Pdf> m_pdf;
};

} // namespace folivane::engine
