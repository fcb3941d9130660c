// folivane-engine: the document-engine worker. Hosts LibreOfficeKit (and, through the UNO
// bridge module, LibreOffice's object model) in this process and answers the automation client's
// requests on descriptors 3 (requests) and 4 (responses). See protocol.h.
//
//   folivane-engine --program DIR --profiles DIR [--render auto|tiles|print]
//
// It ends when the client closes the request pipe or dies (even by SIGKILL), and never asks
// anything of anyone: no password, no dialog.

#define LOK_USE_UNSTABLE_API
#include <LibreOfficeKit/LibreOfficeKit.hxx>

#include "engine/print_pages.h"
#include "engine/protocol.h"
#include "engine/render_choice.h"
#include "engine/uno_bridge.h"
#include "engine/word_binary.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace folivane::engine;

namespace {

struct Failed {
    std::string description;
    bool retire = false; // this process should not serve another document
};

[[noreturn]] void Fail(std::string description) { throw Failed{std::move(description)}; }

// ---------------------------------------------------------------------------------------------
// Living and dying with the client

// Ends this process as soon as the client's end of the request pipe is gone (the client ended,
// crashed or was killed) or the client is no longer our parent, whatever the main thread is doing.
void WatchClient(pid_t parent)
{
    std::thread([parent] {
        for (;;) {
            pollfd p{kRequestFd, 0, 0};
            const int r = ::poll(&p, 1, 1000);
            if ((r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) || ::getppid() != parent)
                ::kill(::getpid(), SIGKILL);
        }
    }).detach();
}

// ---------------------------------------------------------------------------------------------
// Private profile

// Settings of our own profile: nothing is written beside documents, nothing autosaved, no
// automatic spelling marks, no macros, and none of the on-screen marks that printing leaves out
// (text, table, object and section boundaries, field and index shadings, shadows).
const char *kProfileSettings = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="UseLocking" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="UseDocumentSystemFileLocking" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="UseDocumentOOoLockFile" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="FirstRun" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Save/Document"><prop oor:name="CreateBackup" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Recovery/AutoSave"><prop oor:name="Enabled" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Recovery/RecoveryInfo"><prop oor:name="Enabled" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Linguistic/SpellChecking"><prop oor:name="IsSpellAuto" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>3</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="DisableMacrosExecution" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Writer/Content/Update"><prop oor:name="Link" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.UI/ColorScheme/ColorSchemes/org.openoffice.Office.UI:ColorScheme['LibreOffice']/DocBoundaries"><prop oor:name="IsVisible" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.UI/ColorScheme/ColorSchemes/org.openoffice.Office.UI:ColorScheme['LibreOffice']/ObjectBoundaries"><prop oor:name="IsVisible" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.UI/ColorScheme/ColorSchemes/org.openoffice.Office.UI:ColorScheme['LibreOffice']/TableBoundaries"><prop oor:name="IsVisible" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.UI/ColorScheme/ColorSchemes/org.openoffice.Office.UI:ColorScheme['LibreOffice']/Shadow"><prop oor:name="IsVisible" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.UI/ColorScheme/ColorSchemes/org.openoffice.Office.UI:ColorScheme['LibreOffice']/WriterFieldShadings"><prop oor:name="IsVisible" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.UI/ColorScheme/ColorSchemes/org.openoffice.Office.UI:ColorScheme['LibreOffice']/WriterIdxShadings"><prop oor:name="IsVisible" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.UI/ColorScheme/ColorSchemes/org.openoffice.Office.UI:ColorScheme['LibreOffice']/WriterSectionBoundaries"><prop oor:name="IsVisible" oor:op="fuse"><value>false</value></prop></item>
</oor:items>
)";

std::string FileUrl(const std::string &path)
{
    static const char *hex = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

// Takes the first profile slot under base that no other worker holds; the lock lasts as long as
// this process. Returns the profile folder.
std::string TakeProfileSlot(const std::string &base)
{
    std::error_code ec;
    fs::create_directories(base, ec);
    for (int slot = 0; slot < 64; ++slot) {
        const std::string lock = base + "/profile-" + std::to_string(slot) + ".lock";
        const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            Fail("The document engine cannot use its profile folder " + base + " (" + std::strerror(errno) + ").");
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return base + "/profile-" + std::to_string(slot); // fd stays open: the lock is ours
        ::close(fd);
    }
    Fail("Too many document engines are running at once (no free profile under " + base + ").");
}

void WriteProfileSettings(const std::string &profile)
{
    std::error_code ec;
    fs::create_directories(profile + "/user", ec);
    std::ofstream out(profile + "/user/registrymodifications.xcu", std::ios::trunc);
    out << kProfileSettings;
}

// ---------------------------------------------------------------------------------------------
// The engine

bool g_testHooks = false;

struct PasswordWatch {
    lok::Office *office = nullptr;
    std::atomic<bool> requested{false};
};
PasswordWatch g_password;

// LibreOfficeKit asks for a password: we have none, and nobody waits. A password to modify only
// opens the document read-only; a password to open aborts the load.
void OfficeCallback(int type, const char *payload, void *)
{
    if (std::getenv("FOLIVANE_ENGINE_DEBUG"))
        std::fprintf(stderr, "folivane-engine: callback %d %s\n", type, payload ? payload : "");
    if (type == LOK_CALLBACK_DOCUMENT_PASSWORD) {
        g_password.requested = true;
        g_password.office->setDocumentPassword(payload, nullptr);
    } else if (type == LOK_CALLBACK_DOCUMENT_PASSWORD_TO_MODIFY) {
        g_password.office->setDocumentPassword(payload, nullptr);
    }
}

class Engine {
public:
    Engine(std::string programDir, std::string profilesDir, RenderMode mode)
        : m_programDir(std::move(programDir)), m_profilesDir(std::move(profilesDir)), m_renderMode(mode) {}

    std::string start()
    {
        const fs::path program(m_programDir);
        if (!fs::exists(program / "libmergedlo.so") && !fs::exists(program / "libsofficeapp.so"))
            Fail("LibreOffice is not installed (nothing found in " + m_programDir + ").");
        if (!fs::exists(program / "libswlo.so") && !fs::exists(program / "libmergedlo.so"))
            Fail("LibreOffice Writer is not installed in " + m_programDir + ".");
        const std::string profile = TakeProfileSlot(m_profilesDir);
        WriteProfileSettings(profile);
        m_printed = std::make_unique<PrintPages>(profile + "/print", [this](const std::string &path) {
            bridge("print the document")->exportPdf(FileUrl(path));
        });
        m_office.reset(lok::lok_cpp_init(m_programDir.c_str(), FileUrl(profile).c_str()));
        if (!m_office)
            Fail("LibreOfficeKit could not be started from " + m_programDir + " (is libreofficekit installed?).");
        g_password.office = m_office.get();
        m_office->registerCallback(OfficeCallback, nullptr);
        m_office->setOptionalFeatures(LOK_FEATURE_DOCUMENT_PASSWORD | LOK_FEATURE_DOCUMENT_PASSWORD_TO_MODIFY);
        loadBridge();
        char *version = m_office->getVersionInfo();
        std::string info = version ? version : "";
        std::free(version);
        return info;
    }

    void handle(Reader &in, Writer &out)
    {
        const Op op = in.op();
        if (m_hangNext) {
            for (;;)
                ::pause();
        }
        if (m_crashNext)
            ::raise(SIGSEGV);
        switch (op) {
        case Op::Open: open(in.text()); break;
        case Op::Repaginate:
        case Op::PageCount: out.i32(pageCount()); break;
        case Op::Paragraphs: {
            const auto list = bridge("read paragraph indents")->paragraphs();
            out.i32(static_cast<std::int32_t>(list.size()));
            for (const auto &[left, right] : list)
                out.f64(left).f64(right);
            break;
        }
        case Op::SetIndent: {
            const int index = in.i32();
            const Side side = static_cast<Side>(in.u8());
            const double points = in.f64();
            bridge("change paragraph indents")->setIndent(index, side == Side::Right, points);
            m_printed->invalidate();
            break;
        }
        case Op::GetPageFit: out.i32(bridge("read the view's zoom")->pageFit()); break;
        case Op::SetPageFit: bridge("change the view's zoom")->setPageFit(in.i32()); break;
        case Op::PageText: {
            const std::vector<Rect> rects = pageRectangles();
            const int first = LayoutPage(rects, in.i32());
            const int last = LayoutPage(rects, in.i32());
            out.text(bridge("read the text of pages")->pageText(first, last));
            break;
        }
        case Op::RenderPage: {
            const int page = in.i32();
            const int dpi = in.i32();
            if (m_choice.print)
                m_printed->render(page, dpi, out);
            else
                render(page, dpi, out);
            break;
        }
        case Op::RenderPath:
            document();
            out.u8(m_choice.print ? 1 : 0).text(m_choice.reason);
            break;
        case Op::CloseDocument: closeDocument(); break;
        case Op::Quit: break; // the loop ends after the answer
        case Op::TestHangNext:
        case Op::TestCrashNext:
            if (!g_testHooks)
                Fail("The document engine does not take test requests.");
            (op == Op::TestHangNext ? m_hangNext : m_crashNext) = true;
            break;
        default: Fail("The document engine received a request it does not know.");
        }
    }

    void closeDocument()
    {
        if (m_bridge)
            m_bridge->detach();
        if (m_printed)
            m_printed->invalidate();
        m_choice = {};
        m_document.reset();
    }

private:
    void loadBridge()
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

    UnoBridge *bridge(const char *what)
    {
        if (!m_bridge)
            Fail(std::string("The document engine cannot ") + what + ": " + m_bridgeMissing);
        if (!m_document)
            Fail("No document is open in the document engine.");
        return m_bridge.get();
    }

    void open(const std::string &given)
    {
        closeDocument();
        std::error_code ec;
        const std::string path = given.empty() ? given : fs::absolute(given, ec).string();
        struct stat st {};
        if (path.empty())
            Fail("No file name was given.");
        if (::stat(path.c_str(), &st) != 0) {
            if (errno == ENOENT || errno == ENOTDIR)
                Fail("The file does not exist.");
            Fail(std::string("The file cannot be reached (") + std::strerror(errno) + ").");
        }
        if (S_ISDIR(st.st_mode))
            Fail("The path names a folder, not a document.");
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            Fail(std::string("The file cannot be read (") + std::strerror(errno) + ").");
        ::close(fd);
        if (!S_ISREG(st.st_mode))
            Fail("The path does not name an ordinary file.");
        if (st.st_size == 0)
            Fail("The file is empty (0 bytes), so it is not a document.");

        const std::string url = FileUrl(path);
        if (m_bridge) {
            const DetectedType type = m_bridge->detectType(url);
            if (!type.recognized)
                Fail("The file is not a document that LibreOffice recognizes; it may be damaged or of another kind.");
            if (type.documentService != "com.sun.star.text.TextDocument")
                Fail("The file is not a word-processor document (LibreOffice recognizes it as " +
                     (type.uiName.empty() ? type.typeName : type.uiName) + ").");
            if (type.plainText && !HasTextExtension(path))
                Fail("The file is not a word-processor document that LibreOffice can read: it would only open as plain "
                     "text, although its name says otherwise; it may be damaged or of another kind.");
        }
        if (IsEncryptedWordBinary(path))
            Fail("The document is password-protected.");

        g_password.requested = false;
        std::unique_ptr<lok::Document> doc(m_office->documentLoad(url.c_str(), "Batch=true"));
        if (!doc) {
            if (g_password.requested)
                Fail("The document is password-protected.");
            char *err = m_office->getError();
            std::string reason = err ? err : "";
            std::free(err);
            // A load that LibreOfficeKit gave up on can leave it unable to load the next one.
            throw Failed{"LibreOffice could not open the document; it may be damaged or use something "
                         "LibreOffice cannot read" + (reason.empty() ? std::string(".") : " (" + reason + ")."),
                         true};
        }
        if (doc->getDocumentType() != LOK_DOCTYPE_TEXT)
            Fail("The file is not a word-processor document.");
        doc->initializeForRendering(
            R"({".uno:HideWhitespace":{"type":"boolean","value":"false"},)"
            R"(".uno:ShowBorderShadow":{"type":"boolean","value":"false"},)"
            R"(".uno:SpellOnline":{"type":"boolean","value":"false"}})");
        m_document = std::move(doc);
        if (m_bridge) {
            try {
                m_bridge->attach();
                m_choice = ChooseRenderPath(m_renderMode, *m_bridge);
            } catch (...) {
                closeDocument();
                throw;
            }
        }
    }

    static bool HasTextExtension(const std::string &path)
    {
        std::string ext = fs::path(path).extension().string();
        for (auto &c : ext)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return ext == ".txt" || ext == ".text";
    }

    lok::Document &document()
    {
        if (!m_document)
            Fail("No document is open in the document engine.");
        return *m_document;
    }

    int pageCount()
    {
        document();
        if (m_choice.print)
            return m_printed->count();
        if (m_bridge)
            m_bridge->repaginate();
        return static_cast<int>(PrintedPages(pageRectangles()).size());
    }

    struct Rect {
        long x, y, w, h;
        // A blank page that the layout inserted (before a section that must start on an odd or
        // even page) has no area; LibreOffice leaves it out when it prints to PDF, and so do we.
        bool blank() const { return w < 100 || h < 100; }
    };

    // Layout page indexes (0-based) of the pages as printed.
    static std::vector<int> PrintedPages(const std::vector<Rect> &rects)
    {
        std::vector<int> pages;
        for (int i = 0; i < static_cast<int>(rects.size()); ++i)
            if (!rects[i].blank())
                pages.push_back(i);
        return pages;
    }

    // The layout page number (1-based) of a printed page; past the end stays past the end.
    static int LayoutPage(const std::vector<Rect> &rects, int printed)
    {
        const std::vector<int> pages = PrintedPages(rects);
        if (printed < 1)
            return printed;
        if (printed > static_cast<int>(pages.size()))
            return (pages.empty() ? 0 : pages.back() + 1) + (printed - static_cast<int>(pages.size()));
        return pages[printed - 1] + 1;
    }

    std::vector<Rect> pageRectangles()
    {
        std::vector<Rect> rects;
        char *text = document().getPartPageRectangles();
        if (!text)
            return rects;
        const char *p = text;
        while (*p) {
            Rect r{};
            char *end = nullptr;
            long *fields[] = {&r.x, &r.y, &r.w, &r.h};
            bool ok = true;
            for (long *f : fields) {
                while (*p == ' ' || *p == ',' || *p == ';')
                    ++p;
                *f = std::strtol(p, &end, 10);
                if (end == p) {
                    ok = false;
                    break;
                }
                p = end;
            }
            if (!ok)
                break;
            rects.push_back(r);
        }
        std::free(text);
        return rects;
    }

    void render(int page, int dpi, Writer &out)
    {
        lok::Document &doc = document();
        if (dpi < 10 || dpi > 1200)
            Fail("The page resolution " + std::to_string(dpi) + " dpi is out of range.");
        const std::vector<Rect> rects = pageRectangles();
        const int layout = LayoutPage(rects, page);
        if (page < 1 || layout > static_cast<int>(rects.size()))
            Fail("The document has no page " + std::to_string(page) + ".");
        const Rect r = rects[layout - 1];
        const int width = std::max(1, static_cast<int>(std::lround(r.w * dpi / 1440.0)));
        const int height = std::max(1, static_cast<int>(std::lround(r.h * dpi / 1440.0)));
        std::vector<unsigned char> tile(static_cast<std::size_t>(width) * height * 4, 0);
        doc.paintTile(tile.data(), width, height, static_cast<int>(r.x), static_cast<int>(r.y),
                      static_cast<int>(r.w), static_cast<int>(r.h));
        const bool bgra = doc.getTileMode() == LOK_TILEMODE_BGRA;
        out.i32(width).i32(height);
        unsigned char *rgb = reinterpret_cast<unsigned char *>(out.reserveBytes(static_cast<std::size_t>(width) * height * 3));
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
    }

    std::string m_programDir;
    std::string m_profilesDir;
    std::unique_ptr<lok::Office> m_office;
    std::unique_ptr<lok::Document> m_document;
    std::unique_ptr<UnoBridge> m_bridge;
    std::string m_bridgeMissing;
    RenderMode m_renderMode = RenderMode::Auto;
    std::unique_ptr<PrintPages> m_printed;
    RenderChoice m_choice;
    bool m_hangNext = false;
    bool m_crashNext = false;
};

std::string Argument(int argc, char **argv, const char *name)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == name)
            return argv[i + 1];
    return {};
}

void Send(const Writer &w)
{
    if (!WriteFrame(kResponseFd, w.data()))
        ::_exit(0); // the client is gone
}

} // namespace

int main(int argc, char **argv)
{
    const std::string programDir = Argument(argc, argv, "--program");
    const std::string profilesDir = Argument(argc, argv, "--profiles");
    const std::string renderName = Argument(argc, argv, "--render");
    const std::optional<RenderMode> renderMode = renderName.empty() ? RenderMode::Auto : ParseRenderMode(renderName);
    if (!renderMode) {
        std::fprintf(stderr, "folivane-engine: --render takes auto, tiles or print, not \"%s\".\n", renderName.c_str());
        return 2;
    }
    if (::fcntl(kRequestFd, F_GETFD) < 0 || ::fcntl(kResponseFd, F_GETFD) < 0) {
        std::fprintf(stderr, "folivane-engine is started by Folivane; it talks on descriptors 3 and 4.\n");
        return 2;
    }
    ::signal(SIGPIPE, SIG_IGN);
    WatchClient(::getppid());
    const char *hooks = std::getenv("FOLIVANE_ENGINE_TEST_HOOKS");
    g_testHooks = hooks && std::string(hooks) == "1";
    // Prints each request's operation and time on stderr, for profiling.
    const char *trace = std::getenv("FOLIVANE_ENGINE_TRACE");
    const bool tracing = trace && std::string(trace) == "1";

    Engine engine(programDir, profilesDir, *renderMode);
    {
        Writer ready;
        try {
            const std::string version = engine.start();
            ready.status(Status::Ready).text(version);
        } catch (const Failed &f) {
            Writer failed;
            failed.status(Status::Failed).text(f.description);
            Send(failed);
            ::_exit(1);
        }
        Send(ready);
    }

    std::string request;
    for (;;) {
        if (!ReadFrame(kRequestFd, request))
            break;
        Reader in(request);
        Writer out;
        out.status(Status::Ok);
        bool quit = false;
        const auto started = std::chrono::steady_clock::now();
        try {
            quit = !request.empty() && static_cast<Op>(request[0]) == Op::Quit;
            engine.handle(in, out);
        } catch (const Failed &f) {
            out = Writer();
            out.status(Status::Failed).text(f.description).u8(f.retire ? 1 : 0);
        } catch (const std::exception &e) {
            out = Writer();
            out.status(Status::Failed).text(std::string("The document engine failed: ") + e.what());
        } catch (...) {
            out = Writer();
            out.status(Status::Failed).text("The document engine failed with an error LibreOffice did not describe.");
        }
        if (tracing)
            std::fprintf(stderr, "engine op %d: %.2f ms\n", request.empty() ? -1 : static_cast<int>(static_cast<unsigned char>(request[0])),
                         std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
        Send(out);
        if (quit)
            break;
    }
    // Nothing to save and nothing to tidy: the profile needs no orderly shut-down.
    engine.closeDocument();
    ::_exit(0);
}
