// A stand-in for folivane-engine that speaks the protocol and misbehaves on purpose, so that the
// client's error paths can be tried in milliseconds. FAKE_ENGINE_MODE chooses how:
//   ok          answers every request; 3 pages of 20 x 10 pixels
//   no-start    reports that it could not start
//   die-on-render / hang-on-render / bad-frame-on-render / refuse-render / huge-frame-on-render
//   die-on-page-2  dies when asked for page 2
//   refuse-open    cannot open any document (as with a password)
// FAKE_ENGINE_TMPDIR_FILE: where to write the TMPDIR it was given.
// FAKE_ENGINE_OPEN: how opening behaves for documents whose path holds a word, "word=how;...":
//   hang, crash, slow:SECONDS (silent, then answers), beat:SECONDS (says it is working every
//   0.2 s, then answers).
// FAKE_ENGINE_REQUESTS: a file to which the pages it is told will be drawn ("want 1-3") and the
//   pages it draws ("render 2") are added, a line each.
// FAKE_ENGINE_GATE: a folder; the second and later workers started with it wait, before they say
//   they are ready, until a file "open" appears there.
#include "engine/protocol.h"
#include "png/png_bytes.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace folivane::engine;

namespace {

std::string Env(const char *name)
{
    const char *v = std::getenv(name);
    return v ? v : "";
}

// How opening this path behaves: "" (normally) or the "how" of FAKE_ENGINE_OPEN.
std::string OpenBehaviour(const std::string &path)
{
    const std::string rules = Env("FAKE_ENGINE_OPEN");
    std::size_t at = 0;
    while (at < rules.size()) {
        std::size_t end = rules.find(';', at);
        if (end == std::string::npos)
            end = rules.size();
        const std::string rule = rules.substr(at, end - at);
        const std::size_t eq = rule.find('=');
        if (eq != std::string::npos && path.find(rule.substr(0, eq)) != std::string::npos)
            return rule.substr(eq + 1);
        at = end + 1;
    }
    return {};
}

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Misbehaves as told before answering an open; false: no answer is to be sent.
bool Open(const std::string &path)
{
    const std::string how = OpenBehaviour(path);
    if (how == "hang")
        for (;;)
            ::pause();
    if (how == "crash")
        ::_exit(3);
    if (how.rfind("slow:", 0) == 0)
        Sleep(std::atof(how.c_str() + 5));
    if (how.rfind("beat:", 0) == 0) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::atof(how.c_str() + 5));
        while (std::chrono::steady_clock::now() < until) {
            if (!WriteFrame(kResponseFd, WorkingReply().data()))
                return false;
            Sleep(0.2);
        }
    }
    return true;
}

// The first worker of a gate goes at once; the others wait for the gate to open.
void WaitAtGate()
{
    const std::string gate = Env("FAKE_ENGINE_GATE");
    if (gate.empty())
        return;
    for (int n = 1;; ++n) {
        const std::string ticket = gate + "/started-" + std::to_string(n);
        const int fd = ::open(ticket.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
        if (fd < 0)
            continue;
        ::close(fd);
        if (n == 1)
            return;
        break;
    }
    while (::access((gate + "/open").c_str(), F_OK) != 0)
        Sleep(0.02);
}

} // namespace

int main()
{
    const char *modeText = std::getenv("FAKE_ENGINE_MODE");
    const std::string mode = modeText ? modeText : "ok";
    if (const char *file = std::getenv("FAKE_ENGINE_TMPDIR_FILE")) {
        if (FILE *f = std::fopen(file, "w")) {
            const char *tmp = std::getenv("TMPDIR");
            std::fputs(tmp ? tmp : "", f);
            std::fclose(f);
        }
    }
    if (mode == "no-start") {
        WriteFrame(kResponseFd, FailedReply("The fake engine does not start.", true).data());
        return 1;
    }
    WaitAtGate();
    WriteFrame(kResponseFd, ReadyReply("fake 1.0", "").data());
    std::string request;
    while (ReadFrame(kRequestFd, request)) {
        Reader in(request);
        const Op op = in.op();
        Writer out;
        out.status(Status::Ok);
        if (op == Op::Open && !Open(in.text()))
            return 0;
        if (op == Op::Open && mode == "refuse-open") {
            WriteFrame(kResponseFd, FailedReply("The document is password-protected.", false).data());
            continue;
        }
        if (const std::string log = Env("FAKE_ENGINE_REQUESTS"); !log.empty() && (op == Op::WantPages || op == Op::RenderPage || op == Op::RenderEncoded)) {
            Reader args(std::string_view(request).substr(1));
            const std::string line = op == Op::WantPages ? "want " + args.text() : "render " + std::to_string(args.i32());
            if (FILE *f = std::fopen(log.c_str(), "a")) {
                std::fprintf(f, "%s\n", line.c_str());
                std::fclose(f);
            }
        }
                if (op == Op::PageCount) {
            out.i32(3);
        } else if (op == Op::Paragraphs) {
            out.i32(0);
        } else if (op == Op::GetPageFit) {
            out.i32(0);
        } else if (op == Op::PageText) {
            out.text("\r");
        } else if (op == Op::RenderPage || op == Op::RenderEncoded) {
            const int page = in.i32();
            if (mode == "die-on-render" || (mode == "die-on-page-2" && page == 2))
                ::_exit(3);
            if (mode == "hang-on-render")
                for (;;)
                    ::pause();
            if (mode == "refuse-render") {
                WriteFrame(kResponseFd, FailedReply("Page 1 is too large.", false).data());
                continue;
            }
            if (mode == "bad-frame-on-render") {
                const std::uint32_t n = 0xFFFFFFFFu;
                WriteAll(kResponseFd, reinterpret_cast<const char *>(&n), 4);
                for (;;)
                    ::pause(); // alive, as a worker blocked in sending would be
            }
            if (mode == "huge-frame-on-render") {
                // A frame above the limit that the worker really tries to send: it blocks in write.
                const std::uint32_t n = kMaxFrame + 1;
                WriteAll(kResponseFd, reinterpret_cast<const char *>(&n), 4);
                std::vector<char> zeros(1 << 20, 0);
                for (;;)
                    if (!WriteAll(kResponseFd, zeros.data(), zeros.size()))
                        return 0;
            }
            if (op == Op::RenderEncoded) {
                const std::vector<folivane::png::Byte> gray(20 * 10 * 3, 0x80);
                folivane::png::Encoder encoder;
                encoder.append({gray.data(), 20 * 3, 20, 10, 0, 0}, out.openBytes());
                out.closeBytes().i32(20).i32(10);
            } else {
                out.i32(20).i32(10);
                char *rgb = out.reserveBytes(20 * 10 * 3);
                std::fill(rgb, rgb + 20 * 10 * 3, '\x80');
            }
        }
        if (!WriteFrame(kResponseFd, out.data()))
            return 0;
    }
    return 0;
}
