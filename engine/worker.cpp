// folivane-engine: the document-engine worker. Hosts LibreOfficeKit (and, through the UNO
// bridge module, LibreOffice's object model) in this process and answers the automation client's
// requests on descriptors 3 (requests) and 4 (responses). See protocol.h.
//
//   folivane-engine --program DIR --profiles DIR [--render auto|tiles|print] [--follow-links]
//                   [--max-memory MEGABYTES]
//
// It ends when the client closes the request pipe or dies (even by SIGKILL), and never asks
// anything of anyone: no password, no dialog. It opens no network socket, and from its first
// document on it reads only what that document's conversion needs (confined_start.h).

#include "engine/confined_start.h"
#include "engine/document_engine.h"
#include "engine/failed.h"
#include "engine/heartbeat.h"
#include "engine/memory_watch.h"
#include "engine/no_network.h"
#include "engine/profile.h"
#include "engine/protocol.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

using namespace folivane::engine;

namespace {

// Everything the worker takes from its command line and environment, read once at start.
struct WorkerOptions {
    std::string programDir;
    std::string profilesDir;
    RenderMode renderMode = RenderMode::Auto;
    bool testHooks = false;      // FOLIVANE_ENGINE_TEST_HOOKS=1: honour the test requests
    bool traceRequests = false;  // FOLIVANE_ENGINE_TRACE=1: each request's time on stderr
    bool traceCallbacks = false; // FOLIVANE_ENGINE_DEBUG set: LibreOfficeKit's callbacks on stderr
    bool followLinks = false;    // --follow-links: every linked picture on this machine is loaded
    std::size_t maxMemory = 0;   // --max-memory, in bytes; 0: none
};

std::string Argument(int argc, char **argv, const char *name)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == name)
            return argv[i + 1];
    return {};
}

bool EnvironmentIsOne(const char *name)
{
    const char *value = std::getenv(name);
    return value && std::string(value) == "1";
}

WorkerOptions ReadOptions(int argc, char **argv)
{
    WorkerOptions o;
    o.programDir = Argument(argc, argv, "--program");
    o.profilesDir = Argument(argc, argv, "--profiles");
    const std::string render = Argument(argc, argv, "--render");
    if (!render.empty()) {
        const std::optional<RenderMode> mode = ParseRenderMode(render);
        if (!mode) {
            std::fprintf(stderr, "folivane-engine: --render takes auto, tiles or print, not \"%s\".\n", render.c_str());
            std::exit(2);
        }
        o.renderMode = *mode;
    }
    for (int i = 1; i < argc; ++i)
        o.followLinks = o.followLinks || std::string(argv[i]) == "--follow-links";
    if (const std::string memory = Argument(argc, argv, "--max-memory"); !memory.empty())
        o.maxMemory = static_cast<std::size_t>(std::strtoull(memory.c_str(), nullptr, 10)) * 1024 * 1024;
    o.testHooks = EnvironmentIsOne("FOLIVANE_ENGINE_TEST_HOOKS");
    o.traceRequests = EnvironmentIsOne("FOLIVANE_ENGINE_TRACE");
    o.traceCallbacks = std::getenv("FOLIVANE_ENGINE_DEBUG") != nullptr;
    return o;
}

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

std::string OwnFolder()
{
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return {};
    self[n] = '\0';
    const std::string path(self);
    return path.substr(0, path.rfind('/'));
}

std::string TempFolder()
{
    const char *dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

class Dispatcher {
public:
    Dispatcher(DocumentEngine &engine, ConfinedStart &start, bool testHooks) : m_engine(engine), m_start(start), m_testHooks(testHooks) {}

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
        case Op::Open: {
            const std::string path = in.text();
            m_start.admit(path);
            m_engine.open(path);
            WriteOpenReply(out, m_engine.linksLeftOut(), m_engine.readWarning());
            break;
        }
        // Both end with the CPU seconds of the PDF export they needed, if any (for the benchmark).
        case Op::PageCount: out.i32(m_engine.pageCount()).f64(m_engine.takeExportSeconds()); break;
        case Op::Paragraphs: {
            const auto list = m_engine.bridge("read paragraph indents").paragraphs();
            out.i32(static_cast<std::int32_t>(list.size()));
            for (const auto &[left, right] : list)
                out.f64(left).f64(right);
            break;
        }
        case Op::SetIndent: {
            const int index = in.i32();
            const Side side = static_cast<Side>(in.u8());
            const double points = in.f64();
            m_engine.setIndent(index, side == Side::Right, points);
            break;
        }
        case Op::GetPageFit: out.i32(m_engine.bridge("read the view's zoom").pageFit()); break;
        case Op::SetPageFit: m_engine.bridge("change the view's zoom").setPageFit(in.i32()); break;
        case Op::PageText: {
            UnoBridge &bridge = m_engine.bridge("read the text of pages");
            const int first = m_engine.layoutPage(in.i32());
            const int last = m_engine.layoutPage(in.i32());
            out.text(bridge.pageText(first, last));
            break;
        }
        case Op::RenderPage: {
            const int page = in.i32();
            const int dpi = in.i32();
            m_engine.render(page, dpi, out);
            out.f64(m_engine.takeExportSeconds());
            break;
        }
        case Op::RenderEncoded: {
            const int page = in.i32();
            const int dpi = in.i32();
            const int threads = in.i32();
            m_engine.renderEncoded(page, dpi, threads, out);
            const EncodedPage &encoded = m_engine.lastEncoded();
            out.f64(m_engine.takeExportSeconds()).f64(encoded.encodeSeconds).f64(encoded.parts.filter).f64(encoded.parts.deflate);
            break;
        }
        case Op::PageSize: {
            const auto [width, height] = m_engine.pageSize(in.i32());
            out.f64(width).f64(height);
            break;
        }
        case Op::RenderPath: {
            const RenderChoice &choice = m_engine.renderChoice();
            out.u8(choice.print ? 1 : 0).text(choice.reason);
            break;
        }
        case Op::WantPages: m_engine.wantPages(in.text()); break;
        case Op::CloseDocument: m_engine.closeDocument(); break;
        case Op::TestHangNext:
        case Op::TestCrashNext:
            if (!m_testHooks)
                Fail("The document engine does not take test requests.");
            (op == Op::TestHangNext ? m_hangNext : m_crashNext) = true;
            break;
        default: Fail("The document engine received a request it does not know.");
        }
    }

private:
    DocumentEngine &m_engine;
    ConfinedStart &m_start;
    bool m_testHooks = false;
    bool m_hangNext = false;
    bool m_crashNext = false;
};

// How often a worker that is making progress on a long request says so. Well below the shortest
// limit a client may set (one second).
constexpr std::chrono::milliseconds kBeatInterval{250};

void Send(Heartbeat &beat, const Writer &w)
{
    if (!beat.reply(w.data()))
        ::_exit(0); // the client is gone
}

// The reply goes into `out`, whose storage is kept from one reply to the next: a page's file
// would otherwise be written into fresh memory every time.
void Answer(Dispatcher &dispatcher, const std::string &request, Writer &out)
{
    Reader in(request);
    out.clear();
    out.status(Status::Ok);
    try {
        dispatcher.handle(in, out);
    } catch (const Failed &f) {
        out = FailedReply(f.description, f.retire);
    } catch (const std::exception &e) {
        out = FailedReply(std::string("The document engine failed: ") + e.what(), false);
    } catch (...) {
        out = FailedReply("The document engine failed with an error LibreOffice did not describe.", false);
    }
}

} // namespace

int main(int argc, char **argv)
{
    const WorkerOptions options = ReadOptions(argc, argv);
    if (::fcntl(kRequestFd, F_GETFD) < 0 || ::fcntl(kResponseFd, F_GETFD) < 0) {
        std::fprintf(stderr, "folivane-engine is started by Folivane; it talks on descriptors 3 and 4.\n");
        return 2;
    }
    ::signal(SIGPIPE, SIG_IGN);
    WatchClient(::getppid());
    WatchMemory(options.maxMemory);
    // Before LibreOffice: no thread of its may ever open a network socket.
    std::string unconfined = RefuseNetwork();

    Heartbeat beat(kResponseFd, kBeatInterval);
    DocumentEngine engine(options.programDir, options.profilesDir, options.renderMode, options.traceCallbacks);
    engine.setFollowLinks(options.followLinks);
    WorkerPlaces places;
    places.programDir = options.programDir;
    places.engineDir = OwnFolder();
    places.tempDir = TempFolder();
    places.followLinks = options.followLinks;
    beat.busy();
    try {
        places.profile = engine.prepare();
    } catch (const Failed &f) {
        Send(beat, FailedReply(f.description, true));
        ::_exit(1);
    }
    ConfinedStart start(engine, places);
    if (!start.unconfined().empty())
        unconfined = unconfined.empty() ? start.unconfined() : start.unconfined() + "; " + unconfined;
    Send(beat, ReadyReply(InstalledOfficeVersion(options.programDir), unconfined));

    Dispatcher dispatcher(engine, start, options.testHooks);
    std::string request;
    Writer reply;
    while (ReadFrame(kRequestFd, request)) {
        const auto started = std::chrono::steady_clock::now();
        beat.busy();
        Answer(dispatcher, request, reply);
        Send(beat, reply);
        reply.trim();
        if (options.traceRequests)
            std::fprintf(stderr, "engine op %d: %.2f ms\n", static_cast<int>(static_cast<unsigned char>(request[0])),
                         std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    }
    // The client is gone: LibreOffice is ended in order (the document closed, our hold on its lock
    // given back), though the watch on the client may end us first, which loses nothing.
    engine.shutdown();
    return 0;
}
