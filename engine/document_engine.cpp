#include "engine/document_engine.h"

#include "common/resolution.h"

#include "engine/document_bytes.h"
#include "engine/cpu_clock.h"
#include "engine/document_check.h"
#include "engine/failed.h"
#include "engine/office_history.h"
#include "engine/office_symbol.h"
#include "engine/file_url.h"
#include "engine/profile.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace folivane::engine {

namespace {

// The print's refusals are sentences for the user, worded as the tiles' are.
template <typename Step>
auto Printed(Step step)
{
    try {
        return step();
    } catch (const std::runtime_error &e) {
        Fail(e.what());
    }
}

void OfficeCallback(int type, const char *payload, void *data)
{
    static_cast<DocumentEngine *>(data)->callback(type, payload);
}

// LibreOffice's own thread runs idle jobs whenever nobody holds its lock, a word count of every
// document after its print among them: up to a tenth of a batch's CPU, and no printed page
// changes. The worker takes the lock once and keeps it; every call it makes takes the same lock
// again, so only LibreOffice's own thread is kept out. True when the lock was taken.
bool KeepOfficeIdleJobsOut()
{
    using AcquireSolarMutex = void (*)(unsigned);
    // Application::AcquireSolarMutex(sal_uInt32). A LibreOffice without it runs its idle jobs:
    // slower, the same pages.
    auto acquire = reinterpret_cast<AcquireSolarMutex>(OfficeSymbol("_ZN11Application17AcquireSolarMutexEj", "libvcllo.so"));
    if (acquire)
        acquire(1);
    return acquire != nullptr;
}

// Gives LibreOffice's lock back, every level this thread holds: LibreOffice's shut-down waits on
// its own thread, which needs the lock.
// A page's buffer is kept for the next page, unless a large page made it too large to keep.
void KeepSmall(std::string &buffer)
{
    if (buffer.capacity() > (std::size_t(64) << 20))
        std::string().swap(buffer);
}

void LetOfficeIdleJobsIn()
{
    using ReleaseSolarMutex = unsigned (*)();
    // Application::ReleaseSolarMutex()
    if (auto release = reinterpret_cast<ReleaseSolarMutex>(OfficeSymbol("_ZN11Application17ReleaseSolarMutexEv", "libvcllo.so")))
        release();
}

} // namespace

DocumentEngine::DocumentEngine(std::string programDir, std::string profilesDir, RenderMode renderMode, bool traceCallbacks)
    : m_programDir(std::move(programDir)), m_profilesDir(std::move(profilesDir)), m_traceCallbacks(traceCallbacks),
      m_renderMode(renderMode)
{
}

DocumentEngine::~DocumentEngine() { shutdown(); }

void DocumentEngine::shutdown()
{
    closeDocument();
    m_printed.reset();
    m_bridge.reset(); // our references into LibreOffice go before LibreOffice does
    if (m_holdsOfficeLock) {
        LetOfficeIdleJobsIn();
        m_holdsOfficeLock = false;
    }
    m_office.reset();
}

std::string DocumentEngine::prepare()
{
    if (!m_profile.empty())
        return m_profile;
    const fs::path program(m_programDir);
    if (!fs::exists(program / "libmergedlo.so") && !fs::exists(program / "libsofficeapp.so"))
        Fail("LibreOffice is not installed (nothing found in " + m_programDir + ").");
    if (!fs::exists(program / "libswlo.so") && !fs::exists(program / "libmergedlo.so"))
        Fail("LibreOffice Writer is not installed in " + m_programDir + ".");
    const std::string profile = TakeProfileSlot(m_profilesDir);
    WriteProfileSettings(profile, m_programDir);
    std::error_code ignored;
    fs::remove_all(profile + "/print", ignored); // where earlier versions wrote it
    m_profile = profile;
    return m_profile;
}

std::string DocumentEngine::start()
{
    const std::string profile = prepare();
    // The printed PDF is handed over in memory: nothing of it is ever on disk.
    m_printed = std::make_unique<PrintPages>([this](const std::string &range) { return bridge("print the document").exportPdf(range); },
                                             [this] { return bridge("lay the document out").printedPageCount(); });
    m_office.reset(lok::lok_cpp_init(m_programDir.c_str(), FileUrl(profile).c_str()));
    if (!m_office)
        Fail("LibreOfficeKit could not be started from " + m_programDir + " (is libreofficekit installed?).");
    m_office->registerCallback(OfficeCallback, this);
    m_office->setOptionalFeatures(LOK_FEATURE_DOCUMENT_PASSWORD | LOK_FEATURE_DOCUMENT_PASSWORD_TO_MODIFY);
    loadBridge();
    m_holdsOfficeLock = KeepOfficeIdleJobsOut();
    m_history.remember();
    char *version = m_office->getVersionInfo();
    std::string info = version ? version : "";
    std::free(version);
    return info;
}

// We have no password and nobody waits for one: a password to modify only opens the document
// read-only; a password to open aborts the load.
void DocumentEngine::callback(int type, const char *payload)
{
    if (m_traceCallbacks)
        std::fprintf(stderr, "folivane-engine: callback %d %s\n", type, payload ? payload : "");
    if (type == LOK_CALLBACK_DOCUMENT_PASSWORD) {
        m_passwordRequested = true;
        m_office->setDocumentPassword(payload, nullptr);
    } else if (type == LOK_CALLBACK_DOCUMENT_PASSWORD_TO_MODIFY) {
        m_office->setDocumentPassword(payload, nullptr);
    }
}

void DocumentEngine::loadBridge()
{
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        m_bridgeMissing = "the engine cannot find its own folder.";
        return;
    }
    self[n] = '\0';
    const std::string module = (fs::path(self).parent_path() / "libfolivane-engine-uno.so").string();
    void *handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *e = ::dlerror();
        m_bridgeMissing = std::string("its UNO module could not be loaded (") + (e ? e : module) + ").";
        return;
    }
    auto create = reinterpret_cast<UnoBridge *(*)(std::string *)>(::dlsym(handle, "folivane_create_uno_bridge"));
    std::string why;
    if (create)
        m_bridge.reset(create(&why));
    if (!m_bridge)
        m_bridgeMissing = why.empty() ? "its UNO module is incomplete." : why;
}

UnoBridge &DocumentEngine::bridge(const char *what)
{
    if (!m_bridge)
        Fail(std::string("The document engine cannot ") + what + ": " + m_bridgeMissing);
    requireOpen();
    return *m_bridge;
}

void DocumentEngine::closeDocument()
{
    if (m_bridge)
        m_bridge->detach();
    if (m_printed) {
        m_printed->invalidate();
        m_printed->want({});
    }
    m_choice = {};
    m_document.reset();
    m_hiddenOpen = false;
    m_linksLeftOut.clear();
    m_readWarning.clear();
}

void DocumentEngine::requireOpen() const
{
    if (!m_document && !m_hiddenOpen)
        Fail("No document is open in the document engine.");
}

void DocumentEngine::open(const std::string &given)
{
    closeDocument();
    m_history.forget();
    std::error_code ec;
    const std::string path = given.empty() ? given : fs::absolute(given, ec).string();
    CheckDocumentFile(path, m_bridge.get());
    m_choice = ChooseRenderPath(m_renderMode);
    if (!m_bridge)
        m_choice = {false, "tiles: the engine's UNO module is missing"}; // it makes the print
    // A document drawn from its print needs no view: it is loaded the way LibreOffice loads one to
    // print it, and LibreOfficeKit does not load it. Where that fails, LibreOfficeKit's load says why.
    // It throws only when LibreOffice reported the document damaged: then no route may draw it.
    const std::string bytes = m_bridge ? ReadDocumentBytes(path) : std::string();
    const auto openHidden = [&] {
        try {
            return m_bridge->openHidden(FileUrl(path), bytes);
        } catch (const std::runtime_error &e) {
            Fail(e.what());
        }
    };
    if (m_choice.print && m_bridge && openHidden()) {
        m_hiddenOpen = true;
        m_readWarning = m_bridge->readWarning();
        m_linksLeftOut = m_bridge->loadLinks(path, m_followLinks);
        return;
    }
    // LibreOfficeKit's load keeps quiet about a damaged text and shows what it could read: a
    // document drawn by tiles is loaded that way first, only to hear LibreOffice's verdict.
    if (!m_choice.print && m_bridge) {
        openHidden();
        m_readWarning = m_bridge->readWarning();
        m_bridge->detach();
    }

    m_passwordRequested = false;
    std::unique_ptr<lok::Document> doc(m_office->documentLoad(FileUrl(path).c_str(), "Batch=true"));
    if (!doc) {
        if (m_passwordRequested)
            Fail("The document is password-protected.");
        char *err = m_office->getError();
        std::string reason = err ? err : "";
        std::free(err);
        // A load that LibreOfficeKit gave up on can leave it unable to load the next one.
        throw Failed{"LibreOffice could not open the document; it may be damaged or use something "
                     "LibreOffice cannot read" +
                         (reason.empty() ? std::string(".") : " (" + reason + ")."),
                     true};
    }
    if (doc->getDocumentType() != LOK_DOCTYPE_TEXT)
        Fail("The file is not a word-processor document.");
    doc->initializeForRendering(R"({".uno:HideWhitespace":{"type":"boolean","value":"false"},)"
                                R"(".uno:ShowBorderShadow":{"type":"boolean","value":"false"},)"
                                R"(".uno:SpellOnline":{"type":"boolean","value":"false"}})");
    m_document = std::move(doc);
    if (m_bridge) {
        try {
            m_bridge->attach();
            m_linksLeftOut = m_bridge->loadLinks(path, m_followLinks);
        } catch (...) {
            closeDocument();
            throw;
        }
    }
}

lok::Document &DocumentEngine::document()
{
    if (!m_document)
        Fail("No document is open in the document engine.");
    return *m_document;
}

std::vector<PageRect> DocumentEngine::pageRectangles()
{
    char *text = document().getPartPageRectangles();
    std::vector<PageRect> rects = ParsePageRectangles(text);
    std::free(text);
    return rects;
}

int DocumentEngine::pageCount()
{
    requireOpen();
    if (m_choice.print)
        return Printed([this] { return m_printed->count(); });
    if (m_bridge)
        m_bridge->repaginate();
    return static_cast<int>(PrintedPages(pageRectangles()).size());
}

int DocumentEngine::layoutPage(int printed)
{
    // A document loaded to print has no screen layout: its pages are the printed ones.
    if (m_hiddenOpen)
        return printed;
    return LayoutPage(pageRectangles(), printed);
}

void DocumentEngine::wantPages(const std::string &pages)
{
    requireOpen();
    PrintPages::Spans spans;
    std::size_t at = 0;
    try {
        while (at < pages.size()) {
            std::size_t end = pages.find(',', at);
            if (end == std::string::npos)
                end = pages.size();
            const std::string part = pages.substr(at, end - at);
            const std::size_t dash = part.find('-');
            const int from = std::stoi(part.substr(0, dash));
            const int to = dash == std::string::npos ? from : dash + 1 == part.size() ? 0 : std::stoi(part.substr(dash + 1));
            spans.emplace_back(from, to);
            at = end + 1;
        }
    } catch (const std::logic_error &) {
        Fail("The document engine was asked for pages \"" + pages + "\", which it cannot read.");
    }
    m_printed->want(std::move(spans));
}

void DocumentEngine::setIndent(int paragraph, bool right, double points)
{
    bridge("change paragraph indents").setIndent(paragraph, right, points);
    m_printed->invalidate();
}

const RenderChoice &DocumentEngine::renderChoice()
{
    requireOpen();
    return m_choice;
}

void DocumentEngine::render(int page, int dpi, Writer &out)
{
    requireOpen();
    if (!DrawDpiAccepted(dpi))
        Fail("The page resolution " + std::to_string(dpi) + " dpi is out of range.");
    if (m_choice.print)
        Printed([&] { m_printed->render(page, dpi, out); });
    else
        renderTile(page, dpi, out);
}

std::pair<double, double> DocumentEngine::pageSize(int page)
{
    requireOpen();
    if (m_choice.print)
        return Printed([&] { return m_printed->pageSize(page); });
    const std::vector<PageRect> rects = pageRectangles();
    const int layout = LayoutPage(rects, page);
    if (page < 1 || layout > static_cast<int>(rects.size()))
        Fail("The document has no page " + std::to_string(page) + ".");
    return PagePoints(rects[static_cast<std::size_t>(layout - 1)]);
}

double DocumentEngine::takeExportSeconds() { return m_printed ? m_printed->takeExportSeconds() : 0.0; }

PixelSize DocumentEngine::drawTile(int page, int dpi, std::string &rgbRows)
{
    lok::Document &doc = document();
    const std::vector<PageRect> rects = pageRectangles();
    const int layout = LayoutPage(rects, page);
    if (page < 1 || layout > static_cast<int>(rects.size()))
        Fail("The document has no page " + std::to_string(page) + ".");
    const PageRect r = rects[static_cast<std::size_t>(layout - 1)];
    const PixelSize size = PagePixels(r, dpi);
    if (const std::string refusal = OversizedPage(page, size, dpi); !refusal.empty())
        Fail(refusal);
    const int width = size.width;
    const int height = size.height;
    std::vector<unsigned char> tile(static_cast<std::size_t>(width) * height * 4, 0);
    doc.paintTile(tile.data(), width, height, static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w),
                  static_cast<int>(r.h));
    const bool bgra = doc.getTileMode() == LOK_TILEMODE_BGRA;
    rgbRows.resize(static_cast<std::size_t>(width) * height * 3);
    unsigned char *rgb = reinterpret_cast<unsigned char *>(rgbRows.data());
    const unsigned char *px = tile.data();
    for (std::size_t i = 0, n = static_cast<std::size_t>(width) * height; i < n; ++i, px += 4, rgb += 3) {
        // Premultiplied colour over a white page.
        const unsigned blank = 255u - px[3];
        const unsigned char r0 = bgra ? px[2] : px[0];
        const unsigned char b0 = bgra ? px[0] : px[2];
        rgb[0] = static_cast<unsigned char>(std::min(255u, r0 + blank));
        rgb[1] = static_cast<unsigned char>(std::min(255u, px[1] + blank));
        rgb[2] = static_cast<unsigned char>(std::min(255u, b0 + blank));
    }
    return size;
}

void DocumentEngine::renderTile(int page, int dpi, Writer &out)
{
    // The size goes before the pixels: the reply is built once the size is known.
    const PixelSize size = drawTile(page, dpi, m_tileRgb);
    out.i32(size.width).i32(size.height);
    std::memcpy(out.reserveBytes(m_tileRgb.size()), m_tileRgb.data(), m_tileRgb.size());
    KeepSmall(m_tileRgb);
}

void DocumentEngine::renderEncoded(int page, int dpi, int threads, Writer &out)
{
    requireOpen();
    if (!DrawDpiAccepted(dpi))
        Fail("The page resolution " + std::to_string(dpi) + " dpi is out of range.");
    if (m_choice.print) {
        Printed([&] { m_printed->renderEncoded(page, dpi, threads, out); });
        m_encoded = m_printed->lastEncoded();
        return;
    }
    const PixelSize size = drawTile(page, dpi, m_tileRgb);
    const double started = ThreadCpuSeconds();
    png::RgbRows rows;
    rows.first = reinterpret_cast<const png::Byte *>(m_tileRgb.data());
    rows.width = static_cast<std::size_t>(size.width);
    rows.height = static_cast<std::size_t>(size.height);
    rows.stride = rows.width * 3;
    rows.perMetreX = rows.perMetreY = png::PixelsPerMetre(dpi);
    const std::string problem = m_tileEncoder.append(rows, out.openBytes());
    out.closeBytes();
    m_tileEncoder.trim();
    KeepSmall(m_tileRgb);
    if (!problem.empty())
        Fail("Page " + std::to_string(page) + " could not be encoded (" + problem + ").");
    out.i32(size.width).i32(size.height);
    m_encoded = {size.width, size.height, ThreadCpuSeconds() - started, m_tileEncoder.times()};
}

} // namespace folivane::engine
