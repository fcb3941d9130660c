// A stand-in for folivane-engine that speaks the protocol and misbehaves on purpose, so that the
// client's error paths can be tried in milliseconds. FAKE_ENGINE_MODE chooses how:
//   ok          answers every request; 3 pages of 20 x 10 pixels
//   no-start    reports that it could not start
//   die-on-render / hang-on-render / bad-frame-on-render / refuse-render / huge-frame-on-render
//   die-on-page-2  dies when asked for page 2
//   refuse-open    cannot open any document (as with a password)
// FAKE_ENGINE_TMPDIR_FILE: where to write the TMPDIR it was given.
#include "engine/protocol.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace folivane::engine;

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
    WriteFrame(kResponseFd, ReadyReply("fake 1.0").data());
    std::string request;
    while (ReadFrame(kRequestFd, request)) {
        Reader in(request);
        const Op op = in.op();
        Writer out;
        out.status(Status::Ok);
        if (op == Op::Open && mode == "refuse-open") {
            WriteFrame(kResponseFd, FailedReply("The document is password-protected.", false).data());
            continue;
        }
        if (op == Op::PageCount) {
            out.i32(3);
        } else if (op == Op::Paragraphs) {
            out.i32(0);
        } else if (op == Op::GetPageFit) {
            out.i32(0);
        } else if (op == Op::PageText) {
            out.text("\r");
        } else if (op == Op::RenderPage) {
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
            out.i32(20).i32(10);
            char *rgb = out.reserveBytes(20 * 10 * 3);
            std::fill(rgb, rgb + 20 * 10 * 3, '\x80');
        }
        if (!WriteFrame(kResponseFd, out.data()))
            return 0;
    }
    return 0;
}
