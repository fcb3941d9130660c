#pragma once

// Pages of the printed PDF drawn and encoded on other threads before they are asked for, so that
// one document's pages are drawn on as many cores as the client gives it. Each thread keeps a
// drawer of its own over the same PDF bytes: Poppler's documents are not shared between threads.

#include "engine/pdf_drawer.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace folivane::engine {

class DrawAhead {
public:
    struct Job {
        std::shared_ptr<const std::string> pdf;
        int page = 0;    // Poppler's number in that PDF
        int printed = 0; // the printed page it is
        int dpi = 0;
    };
    struct Done {
        EncodedPage page;
        std::string png;
        std::string error; // the user's sentence, when it could not be drawn
    };

    DrawAhead() = default;
    ~DrawAhead();
    DrawAhead(const DrawAhead &) = delete;
    DrawAhead &operator=(const DrawAhead &) = delete;

    // Jobs queued, being drawn or drawn and not taken yet.
    int outstanding();
    // Queues a page unless it is known already; starts threads up to `threads`.
    void queue(Job job, int threads);
    // The page's result: waited for while a thread draws it. None when no thread has started it
    // (it is then taken off the queue, for the caller to draw).
    std::optional<Done> take(int printed, int dpi);
    // Forgets every job (the layout moved, another document): waits for those being drawn.
    void clear();

private:
    struct Key {
        int printed;
        int dpi;
        bool operator<(const Key &o) const { return printed != o.printed ? printed < o.printed : dpi < o.dpi; }
    };
    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_queue;
    std::map<Key, std::optional<Done>> m_started; // none: being drawn
    std::vector<std::thread> m_threads;
    bool m_stop = false;
};

} // namespace folivane::engine
