/*
 * Turns termination signals into an ordinary call on the Qt side. The handler writes the signal
 * number into a pipe, the socket notifier wakes the event loop, and drain() reads the pipe and
 * makes the call. Handler and object share the file-wide pipe, which also marks whether an
 * instance is active.
 */
#include "app/termination_signals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int signal_pipe[2] = {-1, -1};
struct sigaction previous_term, previous_hup, previous_int, previous_xfsz;

extern "C" void forward_signal(int signal)
{
    // write() may change errno, and the interrupted code may be about to read it.
    const int saved = errno;
    const char number = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(signal_pipe[1], &number, 1);
    errno = saved;
}

}   // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> on_signal) : on_signal_(std::move(on_signal))
{
    // Both ends are non-blocking: the handler can't hang on a full pipe, and drain() can read
    // until nothing is left.
    if (signal_pipe[0] >= 0 || ::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(signal_pipe[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { drain(); });

    struct sigaction action {};
    action.sa_handler = forward_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &previous_term);
    ::sigaction(SIGHUP, &action, &previous_hup);
    // Ctrl+C in the terminal that started the editor; a start in the
    // background, where the shell ignores it, keeps ignoring it.
    ::sigaction(SIGINT, &action, &previous_int);
    if (previous_int.sa_handler == SIG_IGN)
        ::sigaction(SIGINT, &previous_int, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &previous_xfsz);
    installed_ = true;
}

TerminationSignals::~TerminationSignals()
{
    if (!installed_)
        return;
    ::sigaction(SIGTERM, &previous_term, nullptr);
    ::sigaction(SIGHUP, &previous_hup, nullptr);
    ::sigaction(SIGINT, &previous_int, nullptr);
    ::sigaction(SIGXFSZ, &previous_xfsz, nullptr);
    // The notifier goes before the descriptor it watches is closed.
    notifier_.reset();
    ::close(signal_pipe[0]);
    ::close(signal_pipe[1]);
    signal_pipe[0] = signal_pipe[1] = -1;
}

void TerminationSignals::drain()
{
    char numbers[16];
    ssize_t n;
    // Signals that pile up before the read give one call, with the newest number.
    int last = 0;
    while ((n = ::read(signal_pipe[0], numbers, sizeof numbers)) > 0)
        last = numbers[n - 1];
    if (last != 0 && on_signal_)
        on_signal_(last);
}
