#pragma once

#include "common/events.h"

#include <QThread>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace folivane {

// Works on tasks on several threads at once and hands the results back on the calling thread in
// the order the tasks were taken, one at a time, as soon as all earlier ones are done. Tasks are
// taken only while fewer than `window` are between taken and handed back, so neither the list
// nor the finished results pile up in memory behind a slow task. The calling thread processes
// pending events while it waits.
template <typename TaskT, typename ResultT>
class OrderedJobs {
public:
    using Task = TaskT;
    using Result = ResultT;
    enum class Pull { Take, Later, End };
    using Next = std::function<Pull(Task &)>;   // Take the task filled in; Later: none yet, ask again soon
    using Work = std::function<Result(const Task &)>;
    using Done = std::function<void(const Task &, Result &)>;

    OrderedJobs(int jobs, std::size_t window) : m_jobs(std::max(1, jobs)), m_window(std::max<std::size_t>(window, m_jobs)) {}

    void run(const Next &next, const Work &work, const Done &done)
    {
        std::vector<std::unique_ptr<QThread>> threads;
        for (int i = 0; i < m_jobs; ++i) {
            threads.emplace_back(QThread::create([this, &work] { workLoop(work); }));
            threads.back()->start();
        }
        bool ended = false;
        for (;;) {
            for (std::shared_ptr<Slot> slot; (slot = takeFinished());)
                done(slot->task, *slot->result);
            bool took = false;
            if (!ended && m_order.size() < m_window) {
                Task task;
                switch (next(task)) {
                case Pull::Take: add(std::move(task)); took = true; break;
                case Pull::End: ended = true; break;
                case Pull::Later: break;
                }
            }
            if (ended && m_order.empty())
                break;
            if (!took) {
                std::unique_lock lock(m_mutex);
                m_finished.wait_for(lock, std::chrono::milliseconds(25),
                                    [this] { return !m_order.empty() && m_order.front()->result.has_value(); });
            }
            ProcessPendingEvents();
        }
        {
            std::lock_guard lock(m_mutex);
            m_closing = true;
        }
        m_work.notify_all();
        for (auto &thread : threads)
            thread->wait();
    }

    // The tasks being worked on at this moment, in the order taken.
    std::vector<Task> running() const
    {
        std::lock_guard lock(m_mutex);
        std::vector<Task> out;
        for (const auto &slot : m_order)
            if (slot->started && !slot->result)
                out.push_back(slot->task);
        return out;
    }

private:
    struct Slot {
        Task task;
        bool started = false;
        std::optional<Result> result;
    };

    void add(Task task)
    {
        auto slot = std::make_shared<Slot>();
        slot->task = std::move(task);
        {
            std::lock_guard lock(m_mutex);
            m_order.push_back(slot);
            m_queue.push_back(slot);
        }
        m_work.notify_one();
    }

    std::shared_ptr<Slot> takeFinished()
    {
        std::lock_guard lock(m_mutex);
        if (m_order.empty() || !m_order.front()->result)
            return nullptr;
        std::shared_ptr<Slot> slot = std::move(m_order.front());
        m_order.pop_front();
        return slot;
    }

    void workLoop(const Work &work)
    {
        for (;;) {
            std::shared_ptr<Slot> slot;
            {
                std::unique_lock lock(m_mutex);
                m_work.wait(lock, [this] { return m_closing || !m_queue.empty(); });
                if (m_queue.empty())
                    return;
                slot = std::move(m_queue.front());
                m_queue.pop_front();
                slot->started = true;
            }
            Result result = work(slot->task);
            {
                std::lock_guard lock(m_mutex);
                slot->result = std::move(result);
            }
            m_finished.notify_all();
        }
    }

    const int m_jobs;
    const std::size_t m_window;
    mutable std::mutex m_mutex;
    std::condition_variable m_work;     // a task was queued, or the run ends
    std::condition_variable m_finished; // a task is done
    std::deque<std::shared_ptr<Slot>> m_order; // taken and not handed back, in order
    std::deque<std::shared_ptr<Slot>> m_queue; // taken and not started
    bool m_closing = false;
};

} // namespace folivane
