#pragma once

// The engine workers of one owner (the window, a command-line run): warm workers kept between
// documents, and one worker that loads the document expected next while the current one is
// converted. Safe to use from several threads.

#include "engine_client/document_key.h"
#include "engine_client/word_engine.h"
#include "engine_client/worker_process.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace folivane::word {

class WorkerPool : public EngineSource, public std::enable_shared_from_this<WorkerPool> {
public:
    // Starts workers with the options it is given when it needs one; by default the process's
    // current engine options.
    using OptionsSource = std::function<EngineOptions()>;
    static std::shared_ptr<WorkerPool> Create(OptionsSource options = {});
    // The pool of code that runs without an owner of its own (a document exported on its own).
    static std::shared_ptr<WorkerPool> Default();
    // Ends the workers of every pool of this process, now (in tests, at the end of a run). For
    // good: no worker is started any more, since the program is about to end (on a signal).
    static void ShutdownAll(bool forGood = false);
    // Workers of every pool of this process that are still running.
    static int LiveWorkersOfAll();
    ~WorkerPool() override;
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    // EngineSource: engines on this pool's workers.
    std::unique_ptr<WordEngine> startEngine() override;
    void expectDocument(const QString &path) override;
    void dropExpected(const QString &path) override { forget(path); }

    // A worker for a new application: the one loading the expected document when there is one
    // (its document is confirmed when opened), else a warm one, else a new one. Then the next
    // expected document is sent to a second worker, which starts without holding anyone up.
    std::shared_ptr<detail::Worker> acquire();
    // The worker that opens the document at path: the given one when it loaded exactly that
    // document ahead, or loaded none; otherwise it is ended and one with nothing loaded is given.
    std::shared_ptr<detail::Worker> forDocument(std::shared_ptr<detail::Worker> worker, const QString &path);
    // Gives a worker back after its document session: kept warm for a short idle time when it is
    // healthy, ended otherwise.
    void release(std::shared_ptr<detail::Worker> worker);
    // The document a run converts next, and the requests that open it; an empty path: none any
    // more, and a worker that loaded a document nobody opened is ended.
    void expectNext(const QString &path, std::vector<std::string> requests);
    // A document that will not be opened after all: a worker that loaded it ahead is ended.
    void forget(const QString &path);
    // Ends every worker of this pool.
    void shutdown();
    int liveWorkers();

private:
    explicit WorkerPool(OptionsSource options);
    EngineOptions options() const;
    // A warm worker that serves these options and, when given, the document at documentPath.
    std::shared_ptr<detail::Worker> takeIdle(const EngineOptions &options, const QString &documentPath = {});
    std::shared_ptr<detail::Worker> newWorker(const EngineOptions &options, bool wait);
    void startAhead(const EngineOptions &options);
    void endIdle();
    void scheduleIdleCheck(int seconds);

    struct Idle {
        std::shared_ptr<detail::Worker> worker;
        std::chrono::steady_clock::time_point since;
    };
    OptionsSource m_options;
    std::mutex m_mutex;
    std::vector<Idle> m_idle;                         // warm, waiting for the next document
    std::vector<std::weak_ptr<detail::Worker>> m_all; // every worker started, for the shutdown
    DocumentKey m_planned;                            // to send ahead to a second worker
    std::vector<std::string> m_plan;
    std::shared_ptr<detail::Worker> m_ahead;          // loading the document expected next
};

} // namespace folivane::word
