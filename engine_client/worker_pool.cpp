#include "engine_client/worker_pool.h"

#include "common/failure.h"
#include "engine_client/worker_engine.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <condition_variable>

namespace folivane::word {

namespace {

using Clock = std::chrono::steady_clock;

// Warm workers one owner keeps at most.
constexpr std::size_t kMostIdle = 2;

std::mutex g_poolsMutex;
std::vector<std::weak_ptr<WorkerPool>> g_pools; // every pool of the process, for ShutdownAll
bool g_ending = false;                          // the program is ending: no new workers
int g_launching = 0;                            // workers being started, not yet in a pool
std::condition_variable g_launched;

std::vector<std::shared_ptr<WorkerPool>> LivePools()
{
    std::lock_guard lock(g_poolsMutex);
    std::vector<std::shared_ptr<WorkerPool>> pools;
    for (auto it = g_pools.begin(); it != g_pools.end();) {
        if (auto p = it->lock()) {
            pools.push_back(std::move(p));
            ++it;
        } else {
            it = g_pools.erase(it);
        }
    }
    return pools;
}

// A worker started for another way of drawing pages, of following links or with other limits is
// not the one asked for, nor one confined to another document's folder; one that ended while it
// waited (killed from outside) is replaced.
bool Serves(detail::Worker &w, const EngineOptions &options, const QString &documentPath = {})
{
    return w.renderMode() == options.renderMode && w.followsLinks() == options.followLinks &&
           w.maxMemoryMegabytes() == options.maxMemoryMegabytes && w.maxTimeSeconds() == options.maxTimeSeconds &&
           (documentPath.isEmpty() || w.serves(documentPath)) && w.usable() && w.alive();
}

} // namespace

std::shared_ptr<WorkerPool> WorkerPool::Create(OptionsSource options)
{
    std::shared_ptr<WorkerPool> pool(new WorkerPool(std::move(options)));
    std::lock_guard lock(g_poolsMutex);
    g_pools.push_back(pool);
    return pool;
}

std::shared_ptr<WorkerPool> WorkerPool::Default()
{
    static const std::shared_ptr<WorkerPool> pool = Create();
    return pool;
}

void WorkerPool::ShutdownAll(bool forGood)
{
    if (forGood) {
        // A worker being started now is ended by its starter; its folder must be gone before we are.
        std::unique_lock lock(g_poolsMutex);
        g_ending = true;
        g_launched.wait_for(lock, std::chrono::seconds(5), [] { return g_launching == 0; });
    }
    for (auto &pool : LivePools())
        pool->shutdown();
}

int WorkerPool::LiveWorkersOfAll()
{
    int n = 0;
    for (auto &pool : LivePools())
        n += pool->liveWorkers();
    return n;
}

WorkerPool::WorkerPool(OptionsSource options) : m_options(std::move(options)) {}

WorkerPool::~WorkerPool() { shutdown(); }

std::unique_ptr<WordEngine> WorkerPool::startEngine() { return std::make_unique<WorkerEngine>(shared_from_this()); }

void WorkerPool::expectDocument(const QString &path) { expectNext(path, path.isEmpty() ? std::vector<std::string>{} : LoadAheadRequests(path)); }

EngineOptions WorkerPool::options() const { return m_options ? m_options() : CurrentEngineOptions(); }

std::shared_ptr<detail::Worker> WorkerPool::takeIdle(const EngineOptions &options, const QString &documentPath)
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_idle.rbegin(); it != m_idle.rend(); ++it) {
        if (!Serves(*it->worker, options, documentPath))
            continue;
        std::shared_ptr<detail::Worker> w = std::move(it->worker);
        m_idle.erase(std::next(it).base());
        return w;
    }
    return nullptr;
}

std::shared_ptr<detail::Worker> WorkerPool::newWorker(const EngineOptions &options, bool wait)
{
    const auto ending = [] {
        return ConsequentFailure(QStringLiteral("The program is ending; no document engine is started."));
    };
    {
        std::lock_guard lock(g_poolsMutex);
        if (g_ending)
            throw ending();
        ++g_launching;
    }
    std::shared_ptr<detail::Worker> w;
    try {
        w = detail::Worker::Launch(options);
    } catch (...) {
        std::lock_guard lock(g_poolsMutex);
        --g_launching;
        g_launched.notify_all();
        throw;
    }
    {
        std::scoped_lock lock(g_poolsMutex, m_mutex);
        --g_launching;
        g_launched.notify_all();
        if (g_ending) {
            w->kill();
            throw ending();
        }
        std::erase_if(m_all, [](const std::weak_ptr<detail::Worker> &weak) { return weak.expired(); });
        m_all.push_back(w);
    }
    if (wait)
        w->awaitReady();
    return w;
}

void WorkerPool::startAhead(const EngineOptions &options)
{
    std::vector<std::string> plan;
    DocumentKey planned;
    {
        std::lock_guard lock(m_mutex);
        if (m_plan.empty() || m_ahead)
            return;
        plan.swap(m_plan);
        planned = std::move(m_planned);
        m_planned = DocumentKey();
    }
    std::shared_ptr<detail::Worker> w = takeIdle(options, planned.path);
    if (!w) {
        try {
            // Not waited for: the current document's pages never wait for a second start-up.
            w = newWorker(options, false);
        } catch (const Failure &) {
            return; // the document gets a worker of its own at its turn, and its report
        }
    }
    w->bindTo(planned.path);
    for (const std::string &request : plan)
        w->sendAhead(request);
    w->setLoadedAhead(std::move(planned));
    std::lock_guard lock(m_mutex);
    m_ahead = std::move(w);
}

std::shared_ptr<detail::Worker> WorkerPool::acquire()
{
    const EngineOptions options = this->options();
    std::shared_ptr<detail::Worker> w;
    {
        std::lock_guard lock(m_mutex);
        w = std::move(m_ahead);
    }
    if (w && !Serves(*w, options)) {
        w->kill();
        w.reset();
    }
    if (!w)
        w = takeIdle(options);
    if (!w)
        w = newWorker(options, true);
    startAhead(options);
    return w;
}

std::shared_ptr<detail::Worker> WorkerPool::forDocument(std::shared_ptr<detail::Worker> worker, const QString &path)
{
    if (worker && worker->loadedAhead().path.isEmpty() && !worker->hasAhead() && worker->serves(path)) {
        worker->bindTo(path);
        return worker;
    }
    if (worker && worker->loadedAhead().sameDocument(DocumentKey::Of(path))) {
        worker->setLoadedAhead(DocumentKey()); // opened: from now on it serves whatever its session opens
        return worker;
    }
    // Loaded another document, or this path's file changed since: its replies are not this
    // document's, and nothing it did may be blamed on it. Or it may read another folder only.
    if (worker) {
        if (!worker->hasAhead() && worker->loadedAhead().path.isEmpty())
            release(std::move(worker)); // still good for the documents of its own folder
        else
            worker->kill();
    }
    const EngineOptions options = this->options();
    std::shared_ptr<detail::Worker> fresh = takeIdle(options, path);
    if (!fresh)
        fresh = newWorker(options, true);
    fresh->bindTo(path);
    return fresh;
}

void WorkerPool::expectNext(const QString &path, std::vector<std::string> requests)
{
    std::shared_ptr<detail::Worker> unused;
    {
        std::lock_guard lock(m_mutex);
        if (path.isEmpty()) {
            m_plan.clear();
            m_planned = DocumentKey();
            unused = std::move(m_ahead); // planned for a document that nobody opened
        } else {
            m_plan = std::move(requests);
            m_planned = DocumentKey::Of(path);
        }
    }
    if (unused)
        unused->kill();
}

void WorkerPool::forget(const QString &path)
{
    const DocumentKey key = DocumentKey::Of(path);
    std::shared_ptr<detail::Worker> unused;
    {
        std::lock_guard lock(m_mutex);
        if (m_ahead && m_ahead->loadedAhead().path == key.path)
            unused = std::move(m_ahead);
        if (m_planned.path == key.path) {
            m_plan.clear();
            m_planned = DocumentKey();
        }
    }
    if (unused)
        unused->kill();
}

void WorkerPool::release(std::shared_ptr<detail::Worker> worker)
{
    if (!worker)
        return;
    const EngineOptions options = this->options();
    ++worker->documentsServed;
    worker->setLoadedAhead(DocumentKey());
    // One with replies still to come for a document nobody opened is not kept either.
    if (!worker->usable() || worker->hasAhead() || !options.keepWorkerWarm ||
        worker->documentsServed >= options.documentsPerWorker) {
        worker->kill();
        return;
    }
    std::shared_ptr<detail::Worker> oldest;
    {
        std::lock_guard lock(m_mutex);
        const bool wasEmpty = m_idle.empty();
        // Workers of several folders in turn: only the latest are kept, not one per folder met.
        if (m_idle.size() >= kMostIdle) {
            oldest = std::move(m_idle.front().worker);
            m_idle.erase(m_idle.begin());
        }
        m_idle.push_back({std::move(worker), Clock::now()});
        if (wasEmpty)
            scheduleIdleCheck(std::max(1, options.idleWorkerSeconds));
    }
    if (oldest)
        oldest->kill();
}

void WorkerPool::endIdle()
{
    const EngineOptions options = this->options();
    std::vector<std::shared_ptr<detail::Worker>> expired;
    {
        std::lock_guard lock(m_mutex);
        const auto now = Clock::now();
        for (auto it = m_idle.begin(); it != m_idle.end();) {
            if (now - it->since >= std::chrono::seconds(options.idleWorkerSeconds)) {
                expired.push_back(std::move(it->worker));
                it = m_idle.erase(it);
            } else {
                ++it;
            }
        }
        if (!m_idle.empty())
            scheduleIdleCheck(1);
    }
    for (auto &w : expired)
        w->kill();
}

// Idle workers are ended from the event loop of the program's main thread, when it has one.
void WorkerPool::scheduleIdleCheck(int seconds)
{
    auto *app = QCoreApplication::instance();
    if (!app)
        return;
    std::weak_ptr<WorkerPool> self = weak_from_this();
    QTimer::singleShot(std::chrono::seconds(seconds), app, [self] {
        if (auto pool = self.lock())
            pool->endIdle();
    });
}

void WorkerPool::shutdown()
{
    std::vector<std::shared_ptr<detail::Worker>> all;
    {
        std::lock_guard lock(m_mutex);
        m_idle.clear();
        m_plan.clear();
        m_planned = DocumentKey();
        m_ahead.reset();
        for (auto &weak : m_all)
            if (auto w = weak.lock())
                all.push_back(std::move(w));
        m_all.clear();
    }
    for (auto &w : all)
        w->kill();
}

int WorkerPool::liveWorkers()
{
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (auto it = m_all.begin(); it != m_all.end();) {
        auto w = it->lock();
        if (!w || w->pid() <= 0) {
            it = m_all.erase(it);
            continue;
        }
        ++n;
        ++it;
    }
    return n;
}

} // namespace folivane::word
