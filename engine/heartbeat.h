#pragma once

// The worker's side of the conversation's silence rule: every frame goes out through here, and
// while a request is being worked on, a "working" frame is sent each interval in which this
// process made progress (used processor time). A worker stuck waiting on nothing sends nothing,
// so the client still stops it within its limit; a long print that works all along is not.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <thread>

namespace folivane::engine {

class Heartbeat {
public:
    // Frames go to fd; progress is judged over each interval.
    Heartbeat(int fd, std::chrono::milliseconds interval);
    ~Heartbeat();
    Heartbeat(const Heartbeat &) = delete;
    Heartbeat &operator=(const Heartbeat &) = delete;

    // A request is being worked on: beats may be sent until its reply goes out.
    void busy();
    // Sends a reply (or the start-up frame) and ends the busy spell; false when the client is gone.
    bool reply(std::string_view payload);

private:
    void run();

    const int m_fd;
    const std::chrono::milliseconds m_interval;
    std::mutex m_mutex; // one frame at a time on the descriptor, and the state below
    std::condition_variable m_wake;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace folivane::engine
