#pragma once

// The automation client's side of the document-engine worker: starting folivane-engine, one
// request at a time with a deadline, and the pool of warm workers. Private to convert/.

#include "convert/engine_options.h"
#include "engine/protocol.h"

#include <QString>

#include <sys/types.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace folivane::word::detail {

class Worker {
public:
    // Starts a worker and waits for its start-up handshake. Throws Failure with the reason it could
    // not start (LibreOffice missing, LibreOfficeKit not starting, no answer within the limit).
    static std::shared_ptr<Worker> Start(const EngineOptions &options);
    ~Worker();
    Worker(const Worker &) = delete;
    Worker &operator=(const Worker &) = delete;

    // Sends one request and returns the reply's frame; the body starts at bodyOffset(). Processes
    // pending interface events while it waits. Throws Failure when the worker answers with a
    // failure, stops responding within the limit (it is then killed) or stops unexpectedly, and
    // ConsequentFailure when it had already stopped before this request.
    std::string request(const engine::Writer &message);
    // Sends a request whose reply is read later: by request() with the same message, which then
    // sends nothing; another request first reads and sets aside what was sent ahead.
    void sendAhead(const std::string &message);
    bool hasAhead() const { return !m_ahead.empty(); }
    // Whether requests were sent ahead that the given one is not the first of.
    bool aheadOf(const engine::Writer &message) const { return !m_ahead.empty() && m_ahead.front() != message.data(); }
    // Where the reply's body starts in what request() returned (after the length and status).
    static constexpr std::size_t bodyOffset() { return 5; }

    bool usable() const { return !m_dead && !m_retire; }
    // False once the process has ended; reaps it then, so that its PID is never signalled again.
    bool alive();
    pid_t pid() const { return m_pid; }
    const std::string &version() const { return m_version; }
    engine::RenderMode renderMode() const { return m_renderMode; }
    int documentsServed = 0;
    // Ends the process now (SIGKILL), reaps it and removes its temporary folder.
    void kill();

private:
    Worker() = default;
    // The next frame, read within the time limit.
    std::string readFrame(const char *what, int timeoutSeconds);
    // The worker broke the conversation: it is ended (if it still runs) and reaped.
    [[noreturn]] void died(const std::string &what);
    void transmit(const std::string &message);
    // The reply's frame, or Failure with the worker's own description when it failed.
    std::string checked(std::string reply);

    pid_t m_pid = -1;
    int m_socket = -1;
    int m_timeoutSeconds = 120;
    QString m_tempFolder;
    std::string m_version;
    bool m_dead = false;
    bool m_retire = false;
    bool m_busy = false;
    engine::RenderMode m_renderMode = engine::RenderMode::Auto;
    std::deque<std::string> m_ahead; // requests sent ahead, their replies not read yet
};

// A worker for a new application: a warm one from the pool when there is one, else a new one.
std::shared_ptr<Worker> AcquireWorker();
// Gives a worker back after its document session: kept warm for the next document for a short
// idle time when it is healthy, ended otherwise.
void ReleaseWorker(std::shared_ptr<Worker> worker);
// The requests that open the document a run converts next. The next worker acquired is followed
// by a second one, which is sent them at once: it loads that document while the current one is
// converted, and the application that opens it next is given that worker. Empty: none any more,
// and a worker that loads a document nobody opened is ended.
void PlanAhead(std::vector<std::string> requests);
// Ends every worker this process started.
void KillAllWorkers();
int LiveWorkerCount();

} // namespace folivane::word::detail
