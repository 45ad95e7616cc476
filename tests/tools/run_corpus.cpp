// Runs every tune of ABC files through the engine, each in a child process,
// and reports the tunes that crashed, hung (over one second) or reported a
// syntax error. The last line is "N passed, N failed"; failed counts crashes
// and hangs, and the exit status is 1 when there is any.
//
//   run_corpus [--details] [--jobs N] FILE_OR_FOLDER...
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

#include "notation/diagnostics.h"
#include "notation/engine.h"
#include "notation/engine_setup.h"
#include "notation/music_line.h"
#include "notation/script_reader.h"
#include "platform/console.h"
#include "platform/program_folder.h"
#include "platform/text_buffer.h"

namespace fs = std::filesystem;

namespace {

constexpr int hang_limit_ms = 1000;

struct Tune {
    std::string file;
    int line = 0;          // line of its X: in the file, from 1
    std::string xref;
    std::string title;
    std::string text;
};

struct Outcome {
    enum Kind { passed, syntax, crashed, hung } kind = passed;
    std::string detail;                 // signal or exit status
    std::vector<std::string> messages;  // syntax messages with their source lines
};

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    std::size_t b = s.find_first_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b);
}

// One script per tune: a tune runs from its "X:" line to the next one.
void split_tunes(const fs::path& path, std::vector<Tune>& tunes) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    int n = 0;
    Tune* tune = nullptr;
    while (std::getline(in, line)) {
        ++n;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("X:", 0) == 0) {
            tunes.push_back({path.string(), n, trimmed(line.substr(2)), {}, {}});
            tune = &tunes.back();
        }
        if (!tune) continue;
        if (tune->title.empty() && line.rfind("T:", 0) == 0) tune->title = trimmed(line.substr(2));
        tune->text += line;
        tune->text += '\n';
    }
}

void collect(const fs::path& p, std::vector<Tune>& tunes) {
    if (fs::is_directory(p)) {
        std::vector<fs::path> files;
        for (const auto& e : fs::recursive_directory_iterator(p))
            if (e.is_regular_file() && e.path().extension() == ".abc") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const auto& f : files) split_tunes(f, tunes);
    } else if (fs::is_regular_file(p)) {
        split_tunes(p, tunes);
    } else {
        std::fprintf(stderr, "run_corpus: no such file or folder: %s\n", p.string().c_str());
        std::exit(2);
    }
}

// In the child: the engine run over one tune. The report goes to fd: a line
// "syntax N", then each message and the line it was found in.
[[noreturn]] void run_child(const Tune& tune, int fd) {
    std::string report;
    int status = 0;
    {
        lorv::ConsoleCapture console;
        CCrystalTextBuffer buffer;
        buffer.LoadFromText(tune.text);
        ParseSourceBuffer = &buffer;
        script_line_cursor = 0;
        try {
            run_engine("NULL");
        } catch (const lorv::EngineError& e) {
            report += std::string("engine error: ") + e.what() + "\n";
            status = 3;
        }
        ParseSourceBuffer = nullptr;
        std::ostringstream out;
        out << "syntax " << syntax_error_count << "\n";
        std::istringstream lines(console.text());
        std::string l;
        const std::string tag = "+++ Syntax error: ";
        while (std::getline(lines, l)) {
            if (l.rfind(tag, 0) != 0) continue;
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
        if (w <= 0) break;
        p += w;
        left -= static_cast<std::size_t>(w);
    }
    ::close(fd);
    std::fflush(nullptr);
    ::_exit(status);
}

struct Running {
    std::size_t index;
    pid_t pid;
    int fd;
    std::string output;
    std::chrono::steady_clock::time_point start;
    bool killed = false;
};

Outcome finish(Running& r) {
    int status = 0;
    ::waitpid(r.pid, &status, 0);
    Outcome o;
    if (r.killed) {
        o.kind = Outcome::hung;
        return o;
    }
    if (WIFSIGNALED(status)) {
        o.kind = Outcome::crashed;
        o.detail = std::string("signal ") + std::to_string(WTERMSIG(status)) + " (" +
                   strsignal(WTERMSIG(status)) + ")";
        return o;
    }
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code != 0) {
        o.kind = Outcome::crashed;
        o.detail = "exit status " + std::to_string(code);
        std::size_t e = r.output.find("engine error: ");
        if (e != std::string::npos) o.detail += ", " + trimmed(r.output.substr(e, r.output.find('\n', e) - e));
        return o;
    }
    std::istringstream in(r.output);
    std::string first;
    std::getline(in, first);
    int count = first.rfind("syntax ", 0) == 0 ? std::atoi(first.c_str() + 7) : 0;
    std::string l;
    while (std::getline(in, l))
        if (!l.empty()) o.messages.push_back(l);
    if (count > 0) o.kind = Outcome::syntax;
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    bool details = false;
    int jobs = std::max(1, static_cast<int>(std::min(8L, sysconf(_SC_NPROCESSORS_ONLN))) / 2);
    std::vector<Tune> tunes;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--details") details = true;
        else if (a == "--jobs" && i + 1 < argc) jobs = std::max(1, std::atoi(argv[++i]));
        else collect(a, tunes);
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: run_corpus [--details] [--jobs N] FILE_OR_FOLDER...\n");
        return 2;
    }

    // The engine's scratch file goes to a folder of our own.
    fs::path home = fs::temp_directory_path() / ("lorv_corpus_" + std::to_string(::getpid()));
    fs::create_directories(home);
    ::setenv("LORV_HOME", home.string().c_str(), 1);
    lorv::reset_program_folder();
    set_option_defaults(1);
    select_format_preset();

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
        for (const Running& r : running) polls.push_back({r.fd, POLLIN, 0});
        ::poll(polls.data(), polls.size(), 50);
        auto now = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < running.size();) {
            Running& r = running[i];
            bool done = false;
            if (polls[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                char buf[4096];
                ssize_t n = ::read(r.fd, buf, sizeof buf);
                if (n > 0) r.output.append(buf, static_cast<std::size_t>(n));
                else done = true;
            }
            if (!done && now - r.start > std::chrono::milliseconds(hang_limit_ms)) {
                ::kill(r.pid, SIGKILL);
                r.killed = true;
                done = true;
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

    int passed = 0, failed = 0;
    std::map<std::string, int> by_message;
    for (std::size_t i = 0; i < tunes.size(); ++i) {
        const Tune& t = tunes[i];
        const Outcome& o = outcomes[i];
        std::string name = t.file + ":" + std::to_string(t.line) + " X:" + t.xref + " \"" + t.title + "\"";
        switch (o.kind) {
        case Outcome::passed: ++passed; break;
        case Outcome::syntax: {
            ++passed;
            std::string first = o.messages.empty() ? "" : o.messages[0].substr(0, o.messages[0].find('\t'));
            std::printf("syntax error: %s: %zu, first: %s\n", name.c_str(), o.messages.size(), first.c_str());
            for (const std::string& m : o.messages) {
                ++by_message[m.substr(0, m.find('\t'))];
                if (details) std::printf("    %s\n", m.c_str());
            }
            break;
        }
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
    for (const auto& [message, n] : by_message) std::printf("syntax errors \"%s\": %d\n", message.c_str(), n);
    std::printf("%d passed, %d failed\n", passed, failed);
    std::error_code ec;
    fs::remove_all(home, ec);
    return failed > 0 ? 1 : 0;
}
