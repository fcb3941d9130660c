#pragma once

// One folivane-engine process seen from the client: starting it, one request at a time, the
// silence limit, and ending and reaping it exactly once.

#include "engine_client/document_key.h"
#include "engine_client/engine_options.h"
#include "engine_client/temp_folders.h"
#include "engine/protocol.h"

#include <QString>

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace folivane::word::detail {

// While set, every request being waited for is abandoned at once, its worker ended, and none is
// sent (Stopped is thrown): the user stopped the run.
void AbandonWork(bool abandon);

class Worker {
public:
    // Starts a worker without waiting for it: the handshake is read before its first reply, so
    // its start-up overlaps other work. Throws Failure only for what is known at once.
    static std::shared_ptr<Worker> Launch(const EngineOptions &options);
    // Reads the start-up handshake, once; Failure when the worker did not start.
    void awaitReady();
    ~Worker();
    Worker(const Worker &) = delete;
    Worker &operator=(const Worker &) = delete;

    // Sends one request and returns the reply's frame; the body starts at bodyOffset(). Processes
    // pending interface events while it waits. Throws Failure when the worker answers with a
    // failure, stays silent for the limit (it is then killed) or stops unexpectedly, and
    // ConsequentFailure when it had already stopped before this request.
    std::string request(const engine::Writer &message);
    // Sends a request whose reply is read later: by request() with the same message, which then
    // sends nothing; another request first reads and sets aside what was sent ahead.
    void sendAhead(const std::string &message);
    bool hasAhead() const { return !m_ahead.empty(); }
    // Where the reply's body starts in what request() returned (after the length and status).
    static constexpr std::size_t bodyOffset() { return 5; }

    // The document this worker was sent ahead to open; none (not exists) for a worker that has
    // had no document sent ahead.
    const DocumentKey &loadedAhead() const { return m_loadedAhead; }
    void setLoadedAhead(DocumentKey key) { m_loadedAhead = std::move(key); }

    bool usable() const { return !m_dead && !m_retire; }
    // False once the process has ended; reaps it then, so that its PID is never signalled again.
    bool alive();
    pid_t pid() const;
    const std::string &version() const { return m_version; }
    engine::RenderMode renderMode() const { return m_renderMode; }
    bool followsLinks() const { return m_followLinks; }
    int maxMemoryMegabytes() const { return m_maxMemoryMegabytes; }
    int maxTimeSeconds() const { return m_maxTimeSeconds; }
    // The folder whose documents this worker reads: set by the first document given to it, and
    // from then on the only one it serves (a worker that follows links serves every folder).
    bool serves(const QString &documentPath) const;
    void bindTo(const QString &documentPath);
    int documentsServed = 0;
    // Ends the process now (SIGKILL), reaps it and removes its temporary folder; safe to call
    // from any thread, any number of times: the first call does it all, the others wait for it.
    // The conversation is shut, not closed: a thread reading it meanwhile sees its end, never a
    // descriptor that has come to mean another file.
    void kill();

private:
    Worker() = default;
    // The next frame that is not a "working" beat, read while the worker keeps talking.
    std::string readFrame(const char *what, int silenceSeconds);
    // The worker broke the conversation: it is ended (if it still runs) and reaped.
    [[noreturn]] void died(const std::string &what);
    void transmit(const std::string &message);
    // The reply's frame, or Failure with the worker's own description when it failed.
    std::string checked(std::string reply);

    mutable std::mutex m_process; // the PID, socket and folder: reaped and removed once
    pid_t m_pid = -1;
    int m_socket = -1;
    int m_timeoutSeconds = 120;
    HeldTempFolder m_tempFolder;
    std::string m_version;
    bool m_ready = false;
    std::atomic<bool> m_dead = false;
    bool m_retire = false;
    bool m_busy = false;
    engine::RenderMode m_renderMode = engine::RenderMode::Auto;
    bool m_followLinks = false;
    int m_maxMemoryMegabytes = 0;
    std::optional<QString> m_folder;
    // The document being converted must be done by then (none: no limit, or no document).
    std::optional<std::chrono::steady_clock::time_point> m_documentDeadline;
    int m_maxTimeSeconds = 0;
    std::deque<std::string> m_ahead; // requests sent ahead, their replies not read yet
    DocumentKey m_loadedAhead;
};

} // namespace folivane::word::detail
