#pragma once

// LibreOfficeKit and the UNO bridge in this process: one office, at most one open document.
// Every member throws Failed with the sentence the user sees.

#define LOK_USE_UNSTABLE_API
#include <LibreOfficeKit/LibreOfficeKit.hxx>

#include "engine/office_history.h"
#include "engine/page_layout.h"
#include "engine/print_pages.h"
#include "engine/render_choice.h"
#include "engine/protocol.h"
#include "engine/uno_bridge.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace folivane::engine {

class DocumentEngine {
public:
    // traceCallbacks: print LibreOfficeKit's callbacks on stderr.
    DocumentEngine(std::string programDir, std::string profilesDir, RenderMode renderMode, bool traceCallbacks);
    ~DocumentEngine();

    // What can be known without starting LibreOffice: that it is installed, and a private profile
    // of our own (its folder is returned). Done by start() when not done before.
    std::string prepare();
    // Starts LibreOfficeKit with that profile; returns its version description.
    std::string start();
    bool started() const { return m_office != nullptr; }
    // Closes the document, lets go of LibreOffice's lock and ends LibreOfficeKit, which waits
    // for that lock; the engine can then end as any program does. Also done on destruction.
    void shutdown();

    void open(const std::string &path);
    // Every picture the document links to is loaded, not only those in its folder and below.
    void setFollowLinks(bool follow) { m_followLinks = follow; }
    // The open document's linked pictures that were not loaded.
    const std::vector<std::string> &linksLeftOut() const { return m_linksLeftOut; }
    // LibreOffice's warning of a read error on the open document, which it read all the same.
    const std::string &readWarning() const { return m_readWarning; }
    void closeDocument();
    // Lays the document out to its end; the number of printed pages.
    int pageCount();
    // The printed page's picture at dpi, written to out as i32 width, i32 height, RGB rows.
    void render(int page, int dpi, Writer &out);
    // The page drawn at dpi and encoded as a PNG file here, written to out as a bytes field, then
    // i32 width and i32 height. A printed page's next pages are drawn ahead on up to threads - 1
    // other threads.
    void renderEncoded(int page, int dpi, int threads, Writer &out);
    // The last page renderEncoded gave: its size and encoding time.
    const EncodedPage &lastEncoded() const { return m_encoded; }
    // Width and height in points of a page as render draws it.
    std::pair<double, double> pageSize(int page);
    // CPU seconds spent printing to PDF since the last call.
    double takeExportSeconds();
    void setIndent(int paragraph, bool right, double points);
    // Only these printed pages ("1-3,7,10-"; empty: all) will be drawn: only they are printed.
    void wantPages(const std::string &pages);
    // How this document's pages are drawn, and why.
    const RenderChoice &renderChoice();

    UnoBridge &bridge(const char *what);
    // Printed pages first..last mapped to layout pages, for requests that name printed pages.
    int layoutPage(int printed);

    // LibreOfficeKit's callback: a password is asked for, and we have none.
    void callback(int type, const char *payload);

private:
    void loadBridge();
    void requireOpen() const;
    void renderTile(int page, int dpi, Writer &out);
    // Paints a printed page's tile and turns it into RGB rows over white.
    PixelSize drawTile(int page, int dpi, std::string &rgbRows);
    lok::Document &document();
    std::vector<PageRect> pageRectangles();

    std::string m_programDir;
    std::string m_profilesDir;
    std::string m_profile;
    std::unique_ptr<lok::Office> m_office;
    std::unique_ptr<lok::Document> m_document;
    std::unique_ptr<UnoBridge> m_bridge;
    std::string m_bridgeMissing;
    std::atomic<bool> m_passwordRequested{false};
    bool m_traceCallbacks = false;
    RenderMode m_renderMode = RenderMode::Auto;
    std::unique_ptr<PrintPages> m_printed;
    RenderChoice m_choice;
    bool m_hiddenOpen = false; // the open document was loaded by the bridge, to print
    bool m_holdsOfficeLock = false; // a level of LibreOffice's lock, held between requests
    bool m_followLinks = false;
    std::vector<std::string> m_linksLeftOut;
    std::string m_readWarning;
    OfficeHistory m_history; // reset before every document
    std::string m_tileRgb;    // a tile's RGB rows, kept between pages
    png::Encoder m_tileEncoder;
    EncodedPage m_encoded;
};

} // namespace folivane::engine
