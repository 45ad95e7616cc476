#pragma once
// SIGTERM, SIGHUP (a log-out, a service manager) and SIGINT (Ctrl+C in a
// terminal, unless the shell made the editor ignore it) reach the UI thread as
// a call instead of ending the process where it stands: the handler only writes
// the signal's number to a pipe that a socket notifier watches. SIGXFSZ is
// ignored while installed, so a write past the file-size limit fails as a
// save error instead of killing the editor.
#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

class TerminationSignals : public QObject {
public:
    // One instance at a time; the previous handlers come back at its end.
    explicit TerminationSignals(std::function<void(int signal)> on_signal);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    bool installed() const { return installed_; }

private:
    void drain();

    std::function<void(int)> on_signal_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool installed_ = false;
};
