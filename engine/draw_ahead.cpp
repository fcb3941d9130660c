/*
 * Draws printed pages ahead of demand on a pool of threads and hands each result to the caller
 * that takes it. Jobs are keyed by printed page and dpi. queue adds a job only if its key is not
 * already queued or started, and grows the pool. A running thread pops a job, marks its key as
 * being drawn, draws it without holding the lock, then stores the result. take either pulls back a
 * job no thread has started, so the caller can draw it, or waits for a started one. clear and the
 * destructor wait for drawings in progress. One mutex and one condition variable guard all of this
 * state.
 */
#include "engine/draw_ahead.h"

#include <algorithm>
#include <stdexcept>

namespace folivane::engine {

// A thread that is drawing finishes its page before it sees m_stop; jobs still queued are dropped,
// and join waits for the drawing threads.
DrawAhead::~DrawAhead()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    for (std::thread &t : m_threads)
        t.join();
}

int DrawAhead::outstanding()
{
    std::lock_guard lock(m_mutex);
    // Results that are drawn but not yet taken are counted too, because m_started keeps each key
    // until take or clear removes it.
    return static_cast<int>(m_queue.size() + m_started.size());
}

void DrawAhead::queue(Job job, int threads)
{
    {
        std::lock_guard lock(m_mutex);
        const Key key{job.printed, job.dpi};
        // A key that is pending in either place is not queued again, and the new job is discarded.
        if (m_started.count(key) || std::any_of(m_queue.begin(), m_queue.end(), [&](const Job &j) {
                return j.printed == key.printed && j.dpi == key.dpi;
            }))
            return;
        m_queue.push_back(std::move(job));
        // The pool only grows: a later call with a smaller threads count leaves the existing
        // threads running until destruction.
        while (static_cast<int>(m_threads.size()) < threads)
            m_threads.emplace_back([this] { run(); });
    }
    m_changed.notify_all();
}

std::optional<DrawAhead::Done> DrawAhead::take(int printed, int dpi)
{
    std::unique_lock lock(m_mutex);
    const auto queued = std::find_if(m_queue.begin(), m_queue.end(), [&](const Job &j) { return j.printed == printed && j.dpi == dpi; });
    if (queued != m_queue.end()) {
        // A job no thread has started is removed, so that no thread draws it while the caller
        // does.
        m_queue.erase(queued);
        return std::nullopt;
    }
    const Key key{printed, dpi};
    if (!m_started.count(key))
        return std::nullopt;
    // The caller waits until the drawing thread stores its Done under the mutex and notifies.
    m_changed.wait(lock, [&] { return m_started.at(key).has_value(); });
    Done done = std::move(*m_started.at(key));
    m_started.erase(key);
    m_changed.notify_all();
    return done;
}

void DrawAhead::clear()
{
    std::unique_lock lock(m_mutex);
    m_queue.clear();
    // Only entries still being drawn are waited for; finished results that were never taken are
    // discarded together with the rest.
    m_changed.wait(lock, [&] {
        return std::all_of(m_started.begin(), m_started.end(), [](const auto &entry) { return entry.second.has_value(); });
    });
    m_started.clear();
}

void DrawAhead::run()
{
    // Kept for the thread's life, with its picture and buffers, from one PDF and document to the next.
    PdfDrawer drawer;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_stop || !m_queue.empty(); });
        if (m_stop)
            return;
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        const Key key{job.printed, job.dpi};
        // An empty optional marks the key as in progress before the lock is released, so take
        // waits for the result instead of drawing the page a second time.
        m_started[key]; // being drawn
        // The page is drawn unlocked, so callers and other threads are not held up for the length
        // of one page.
        lock.unlock();
        Done done;
        try {
            // The drawer reopens only when the job brings a different PDF from the one it already
            // has open.
            if (drawer.pdf() != job.pdf)
                drawer.open(job.pdf);
            done.page = drawer.drawEncoded(job.page, job.printed, job.dpi, done.png);
        } catch (const std::runtime_error &e) {
            done.png.clear();
            done.error = e.what();
        } catch (const std::bad_alloc &) {
            done.png.clear();
            done.error = "The printed page " + std::to_string(job.printed) + " could not be drawn: out of memory.";
        }
        lock.lock();
        m_started[key] = std::move(done);
        m_changed.notify_all();
    }
}

} // namespace folivane::engine
