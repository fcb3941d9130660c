#include "run/interrupt.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace folivane {

namespace {

int g_pipe[2] = {-1, -1};
// Each ends the run the same way: the terminal closed (SIGHUP), Ctrl-C, kill, Ctrl-\.
constexpr int kSignals[] = {SIGHUP, SIGINT, SIGTERM, SIGQUIT};

void OnSignal(int signalNumber)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t ignored = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void SetHandler(int signalNumber, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

InterruptWatch::InterruptWatch(Handler handler) : m_handler(std::move(handler))
{
    // Close-on-exec: the engine worker must not hold the pipe.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { deliverPending(); });
    for (int signalNumber : kSignals)
        SetHandler(signalNumber, OnSignal);
    // A reader that went away (`--report - | head`) is a write error to report, not our end.
    SetHandler(SIGPIPE, SIG_IGN);
}

InterruptWatch::~InterruptWatch()
{
    if (g_pipe[0] < 0)
        return;
    for (int signalNumber : kSignals)
        SetHandler(signalNumber, SIG_DFL);
    deliverPending();
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

QString SignalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGHUP: return QStringLiteral("SIGHUP");
    case SIGINT: return QStringLiteral("SIGINT");
    case SIGTERM: return QStringLiteral("SIGTERM");
    case SIGQUIT: return QStringLiteral("SIGQUIT");
    default: return QStringLiteral("signal %1").arg(signalNumber);
    }
}

void InterruptWatch::deliverPending()
{
    unsigned char byte = 0;
    if (::read(g_pipe[0], &byte, 1) == 1 && m_handler)
        m_handler(byte);
}

} // namespace folivane
