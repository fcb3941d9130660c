#include "engine/heartbeat.h"

#include "engine/cpu_clock.h"
#include "engine/protocol.h"

namespace folivane::engine {

namespace {
// Less than this much processor time in an interval is taken as waiting, not working: a thread
// that only polls or wakes up now and then must not keep a stuck worker alive.
constexpr double kWorkingShare = 0.1;
} // namespace

Heartbeat::Heartbeat(int fd, std::chrono::milliseconds interval) : m_fd(fd), m_interval(interval)
{
    m_thread = std::thread([this] { run(); });
}

Heartbeat::~Heartbeat()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void Heartbeat::busy()
{
    {
        std::lock_guard lock(m_mutex);
        m_busy = true;
    }
    m_wake.notify_all();
}

bool Heartbeat::reply(std::string_view payload)
{
    std::lock_guard lock(m_mutex);
    m_busy = false;
    return WriteFrame(m_fd, payload);
}

void Heartbeat::run()
{
    const Writer working = WorkingReply();
    const auto threshold = std::chrono::duration_cast<std::chrono::nanoseconds>(m_interval * kWorkingShare);
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || m_busy; });
        if (m_stop)
            return;
        // One busy spell: measured interval by interval until its reply has gone.
        auto used = ProcessCpuTime();
        while (m_busy && !m_stop) {
            if (m_wake.wait_for(lock, m_interval, [this] { return m_stop || !m_busy; }))
                break;
            const auto now = ProcessCpuTime();
            if (now - used >= threshold && !WriteFrame(m_fd, working.data()))
                return; // the client is gone; the main thread finds out on its own
            used = now;
        }
    }
}

} // namespace folivane::engine
