#pragma once

// The automation client's side of the document-engine worker: starting folivane-engine, one
// request at a time with a deadline, and the pool of warm workers. Private to convert/word.cpp.

#include "convert/word.h"
#include "engine/protocol.h"

#include <sys/types.h>

#include <memory>
#include <string>

namespace folivane::word::detail {

class Worker {
public:
    // Starts a worker and waits for it to report ready. Throws Failure with the reason it could
    // not start (LibreOffice missing, LibreOfficeKit not starting, no answer within the limit).
    static std::shared_ptr<Worker> Start(const EngineOptions &options);
    ~Worker();
    Worker(const Worker &) = delete;
    Worker &operator=(const Worker &) = delete;

    // Sends one request and returns the answer's payload (after the status byte). Processes
    // pending interface events while it waits. Throws Failure when the worker answers with a
    // failure, stops responding within the limit (it is then killed) or stops unexpectedly.
    std::string request(const engine::Writer &message);

    bool usable() const { return !m_dead && !m_retire; }
    pid_t pid() const { return m_pid; }
    engine::RenderMode renderMode() const { return m_renderMode; }
    int documentsServed = 0;
    // Ends the process now (SIGKILL) and reaps it.
    void kill();

private:
    Worker() = default;
    std::string readAnswer(const char *what);
    [[noreturn]] void died(const std::string &what);

    pid_t m_pid = -1;
    int m_socket = -1;
    int m_timeoutSeconds = 120;
    bool m_dead = false;
    bool m_retire = false;
    bool m_busy = false;
    engine::RenderMode m_renderMode = engine::RenderMode::Auto;
};

// A worker for a new application: a warm one from the pool when there is one, else a new one.
std::shared_ptr<Worker> AcquireWorker();
// Gives a worker back after its document session: kept warm for the next document when it is
// healthy, ended otherwise.
void ReleaseWorker(std::shared_ptr<Worker> worker);
// Ends every worker this process started.
void KillAllWorkers();
int LiveWorkerCount();

// The profile folder base of our workers: <cache>/folivane/engine.
std::string ProfilesFolder();

} // namespace folivane::word::detail
