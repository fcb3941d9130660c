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
    // Writes the open document, as printed, to the PDF file at the given path.
    using Exporter = std::function<void(const std::string &path)>;

    // folder is this worker's own; whatever a killed predecessor left in it goes now.
    PrintPages(std::string folder, Exporter exporter);
    ~PrintPages();
    PrintPages(const PrintPages &) = delete;
    PrintPages &operator=(const PrintPages &) = delete;

    int count();
    // Appends i32 width, i32 height and the RGB rows (white paper) of a page (1-based) at dpi.
    void render(int page, int dpi, Writer &out);
    // The layout moved (or another document opened): the next use exports again.
    void invalidate();

private:
    struct Pdf;
    Pdf &pdf();

    std::string m_folder;
    Exporter m_export;
    std::unique_ptr<Pdf> m_pdf;
};

} // namespace folivane::engine
