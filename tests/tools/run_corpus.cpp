// Runs every tune of ABC files through the engine, each in a child process,
// and reports the tunes that crashed, hung, went over the memory cap, reported
// a syntax error, or held no tune at all (a file without an "X:" line runs
// whole, as one script). The last line is "N passed, N failed, N without a
// tune"; failed counts crashes, hangs and children over the memory cap, and
// the exit status is 1 when there is any.
//
//   run_corpus [--details] [--jobs N] [--draw] [--limit-ms N] [--memory-mb N]
//              FILE_OR_FOLDER...
//   --draw         also lays out and draws every page, and the screen editor's
//                  continuous line in a window at its start and at its end
//   --limit-ms N   a child running longer has hung (default 1000, 10000 with --draw)
//   --memory-mb N  a child whose resident memory grows beyond it is stopped
//                  (default 1500)
#include <QGuiApplication>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine_entry.h"
#include "notation/format.h"
#include "notation/music_line.h"
#include "platform/console.h"
#include "platform/device_context_painter.h"
#include "platform/program_folder.h"
#include "tests/tools/tune_files.h"

namespace fs = std::filesystem;

namespace {

struct Options {
    bool details = false;
    bool draw = false;
    int jobs = 1;
    int limit_ms = 0;   // 0: the default of the mode
    long memory_mb = 1500;
};
Options options;

const char* no_tune_message = "+++ No tune found in the script";

struct Outcome {
    enum Kind { passed, syntax, no_tune, crashed, hung, too_big } kind = passed;
    std::string detail;                  // signal or exit status
    std::vector<std::string> messages;   // syntax messages with their source lines
};

// The pages as the page view draws them, at zoom 1 on a picture of the page.
void draw_pages()
{
    const int w = std::max(1, static_cast<int>(current_format.pagewidth));
    const int h = std::max(1, static_cast<int>(current_format.pageheight));
    auto bitmap = lorv::create_bitmap(w, h, 32);
    lorv::ImageDeviceContext dc(bitmap);
    const int count = paginate(dc);
    for (int p = 1; p <= count; ++p) {
        dc.fill_rect(lorv::Rect{0, 0, w, h}, lorv::stock_brush(lorv::StockObject::WhiteBrush));
        draw_page(p, dc);
    }
}

// The screen editor's continuous line in a window of its size, at the start
// of the line and scrolled to its end.
void draw_continuous_windows()
{
    constexpr int w = 1600, h = 1200;
    auto bitmap = lorv::create_bitmap(w, h, 32);
    lorv::ImageDeviceContext dc(bitmap);
    ViewPlacement placement;
    placement.window_width = w;
    dc.fill_rect(lorv::Rect{0, 0, w, h}, lorv::stock_brush(lorv::StockObject::WhiteBrush));
    draw_continuous(dc, placement, ContinuousDraw::new_layout);
    placement.offset_x = std::max(0.0f, continuous_extent().width - static_cast<float>(w));
    dc.fill_rect(lorv::Rect{0, 0, w, h}, lorv::stock_brush(lorv::StockObject::WhiteBrush));
    draw_continuous(dc, placement, ContinuousDraw::stored);
}

// In the child: the engine run over one tune (and with --draw its layouts
// and drawings). The report goes to fd: a line "syntax N", a line "no tune"
// when the engine found none, then each message and the line it was found in.
[[noreturn]] void run_child(const TuneText& tune, int fd)
{
    std::string report;
    int status = 0;
    {
        lorv::ConsoleCapture console;
        if (run_script(tune.text) != script_run_ok) {
            // The fatal error's message is the last one on the console.
            const std::size_t last = console.text().rfind("+++ ");
            std::string message = last == std::string::npos ? "" : console.text().substr(last + 4);
            report += "engine error: " + message.substr(0, message.find('\n')) + "\n";
            status = 3;
        }
        const int syntax = syntax_error_count;
        // With --draw the second run reports the same messages again.
        const std::size_t first_run = console.text().size();
        if (status == 0 && options.draw) {
            draw_pages();
            if (run_script(tune.text, LineBreaking::one_line) != script_run_ok)
                status = 3;
            else
                draw_continuous_windows();
        }
        std::ostringstream out;
        out << "syntax " << syntax << "\n";
        if (console.text().find(no_tune_message) != std::string::npos)
            out << "no tune\n";
        std::istringstream lines(console.text().substr(0, first_run));
        std::string l;
        const std::string tag = "+++ Syntax error: ";
        while (std::getline(lines, l)) {
            if (l.rfind(tag, 0) != 0)
                continue;
            std::string where;
            std::getline(lines, where);
            out << l.substr(tag.size()) << "\t" << where << "\n";
        }
        report = out.str() + report;
    }
    const char* p = report.data();
    std::size_t left = report.size();
    while (left > 0) {
        ssize_t w = ::write(fd, p, left);
        if (w <= 0)
            break;
        p += w;
        left -= static_cast<std::size_t>(w);
    }
    ::close(fd);
    std::fflush(nullptr);
    ::_exit(status);
}

// Resident memory of a child in megabytes, 0 when it cannot be read.
long resident_mb(pid_t pid)
{
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    long size = 0, resident = 0;
    if (!(statm >> size >> resident))
        return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1024) / 1024;
}

struct Running {
    std::size_t index;
    pid_t pid;
    int fd;
    std::string output;
    std::chrono::steady_clock::time_point start;
    bool killed = false;
    bool too_big = false;
    long peak_mb = 0;
};

Outcome finish(Running& r)
{
    int status = 0;
    ::waitpid(r.pid, &status, 0);
    Outcome o;
    if (r.too_big) {
        o.kind = Outcome::too_big;
        o.detail = std::to_string(r.peak_mb) + " MB";
        return o;
    }
    if (r.killed) {
        o.kind = Outcome::hung;
        return o;
    }
    if (WIFSIGNALED(status)) {
        o.kind = Outcome::crashed;
        o.detail = std::string("signal ") + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
        return o;
    }
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code != 0) {
        o.kind = Outcome::crashed;
        o.detail = "exit status " + std::to_string(code);
        std::size_t e = r.output.find("engine error: ");
        if (e != std::string::npos)
            o.detail += ", " + trimmed(r.output.substr(e, r.output.find('\n', e) - e));
        return o;
    }
    std::istringstream in(r.output);
    std::string first;
    std::getline(in, first);
    int count = first.rfind("syntax ", 0) == 0 ? std::atoi(first.c_str() + 7) : 0;
    std::string l;
    bool no_tune = false;
    while (std::getline(in, l)) {
        if (l == "no tune")
            no_tune = true;
        else if (!l.empty())
            o.messages.push_back(l);
    }
    if (count > 0)
        o.kind = Outcome::syntax;
    if (no_tune)
        o.kind = Outcome::no_tune;
    return o;
}

}   // namespace

int main(int argc, char** argv)
{
    options.jobs = std::max(1, static_cast<int>(std::min(8L, sysconf(_SC_NPROCESSORS_ONLN))) / 2);
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--details")
            options.details = true;
        else if (a == "--draw")
            options.draw = true;
        else if (a == "--jobs" && i + 1 < argc)
            options.jobs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--limit-ms" && i + 1 < argc)
            options.limit_ms = std::max(1, std::atoi(argv[++i]));
        else if (a == "--memory-mb" && i + 1 < argc)
            options.memory_mb = std::max(1, std::atoi(argv[++i]));
        else
            paths.push_back(a);
    }
    if (paths.empty()) {
        std::fprintf(stderr,
                     "usage: run_corpus [--details] [--jobs N] [--draw] [--limit-ms N] [--memory-mb N]"
                     " FILE_OR_FOLDER...\n");
        return 2;
    }
    std::vector<TuneText> tunes;
    for (const std::string& p : paths)
        collect_tunes(p, tunes, "run_corpus");
    const int hang_limit_ms = options.limit_ms > 0 ? options.limit_ms : (options.draw ? 10000 : 1000);
    const bool details = options.details;
    const int jobs = options.jobs;

    // Fonts and pictures need the application object; every child inherits it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int app_argc = 1;
    QGuiApplication app(app_argc, argv);

    // The engine's scratch file goes to a folder of our own.
    fs::path home = fs::temp_directory_path() / ("lorv_corpus_" + std::to_string(::getpid()));
    fs::create_directories(home);
    ::setenv("LORV_HOME", home.string().c_str(), 1);
    lorv::reset_program_folder();
    // Hooks, chord dictionary and data files once, before the children fork.
    reset_engine_state();

    std::vector<Outcome> outcomes(tunes.size());
    std::vector<Running> running;
    std::size_t next = 0;
    while (next < tunes.size() || !running.empty()) {
        while (next < tunes.size() && static_cast<int>(running.size()) < jobs) {
            int fds[2];
            if (::pipe(fds) != 0) {
                std::perror("pipe");
                return 2;
            }
            std::fflush(nullptr);
            pid_t pid = ::fork();
            if (pid < 0) {
                std::perror("fork");
                return 2;
            }
            if (pid == 0) {
                ::close(fds[0]);
                run_child(tunes[next], fds[1]);
            }
            ::close(fds[1]);
            running.push_back({next, pid, fds[0], {}, std::chrono::steady_clock::now()});
            ++next;
        }
        std::vector<pollfd> polls;
        for (const Running& r : running)
            polls.push_back({r.fd, POLLIN, 0});
        ::poll(polls.data(), polls.size(), 50);
        auto now = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < running.size();) {
            Running& r = running[i];
            bool done = false;
            if (polls[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                char buf[4096];
                ssize_t n = ::read(r.fd, buf, sizeof buf);
                if (n > 0)
                    r.output.append(buf, static_cast<std::size_t>(n));
                else
                    done = true;
            }
            if (!done && now - r.start > std::chrono::milliseconds(hang_limit_ms)) {
                ::kill(r.pid, SIGKILL);
                r.killed = true;
                done = true;
            }
            if (!done) {
                r.peak_mb = std::max(r.peak_mb, resident_mb(r.pid));
                if (r.peak_mb > options.memory_mb) {
                    ::kill(r.pid, SIGKILL);
                    r.killed = r.too_big = true;
                    done = true;
                }
            }
            if (done) {
                ::close(r.fd);
                outcomes[r.index] = finish(r);
                running.erase(running.begin() + static_cast<long>(i));
                polls.erase(polls.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
    }

    int passed = 0, failed = 0, without_tune = 0;
    std::map<std::string, int> by_message;
    for (std::size_t i = 0; i < tunes.size(); ++i) {
        const TuneText& t = tunes[i];
        const Outcome& o = outcomes[i];
        // A file without an "X:" line is named by itself.
        std::string name = t.xref.empty() && t.title.empty()
            ? t.file
            : t.file + ":" + std::to_string(t.line) + " X:" + t.xref + " \"" + t.title + "\"";
        switch (o.kind) {
        case Outcome::passed:
            ++passed;
            break;
        case Outcome::syntax: {
            ++passed;
            std::string first = o.messages.empty() ? "" : o.messages[0].substr(0, o.messages[0].find('\t'));
            std::printf("syntax error: %s: %zu, first: %s\n", name.c_str(), o.messages.size(), first.c_str());
            for (const std::string& m : o.messages) {
                ++by_message[m.substr(0, m.find('\t'))];
                if (details)
                    std::printf("    %s\n", m.c_str());
            }
            break;
        }
        case Outcome::no_tune:
            ++without_tune;
            std::printf("no tune: %s\n", name.c_str());
            break;
        case Outcome::too_big:
            ++failed;
            std::printf("over the memory cap: %s: %s\n", name.c_str(), o.detail.c_str());
            break;
        case Outcome::crashed:
            ++failed;
            std::printf("crashed: %s: %s\n", name.c_str(), o.detail.c_str());
            break;
        case Outcome::hung:
            ++failed;
            std::printf("hung: %s: over %d ms\n", name.c_str(), hang_limit_ms);
            break;
        }
    }
    for (const auto& [message, n] : by_message)
        std::printf("syntax errors \"%s\": %d\n", message.c_str(), n);
    std::printf("%d passed, %d failed, %d without a tune\n", passed, failed, without_tune);
    std::error_code ec;
    fs::remove_all(home, ec);
    return failed > 0 ? 1 : 0;
}
