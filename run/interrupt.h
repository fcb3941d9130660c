#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QSocketNotifier;

namespace folivane {

// "SIGINT" and the like.
QString SignalName(int signalNumber);

// Turns SIGHUP, SIGINT, SIGTERM and SIGQUIT into a call on the main thread, and ignores SIGPIPE. The signal handler only writes the
// signal's number to a pipe; the call comes at the next processing of events, which a run does
// all the time, also while it waits for the engine.
class InterruptWatch : public QObject {
public:
    using Handler = std::function<void(int signalNumber)>;

    explicit InterruptWatch(Handler handler);
    // Gives a signal that came in the meantime to the handler, then restores default handling.
    ~InterruptWatch() override;
    InterruptWatch(const InterruptWatch &) = delete;
    InterruptWatch &operator=(const InterruptWatch &) = delete;

private:
    void deliverPending();

    Handler m_handler;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace folivane
