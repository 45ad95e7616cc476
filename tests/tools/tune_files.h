#pragma once
// The tunes of script files as the corpus tools take them: one script per
// tune, from its "X:" line to the next; a file with no "X:" line is one
// script, so the engine says whether it holds a tune.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

struct TuneText {
    std::string file;
    int line = 0;   // line of its X: in the file, from 1
    std::string xref;
    std::string title;
    std::string text;   // lines end in "\n", carriage returns taken off
};

inline std::string trimmed(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.pop_back();
    const std::size_t b = s.find_first_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b);
}

inline void split_tunes(const std::filesystem::path& path, std::vector<TuneText>& tunes)
{
    std::ifstream in(path, std::ios::binary);
    std::string line, whole;
    int n = 0;
    const std::size_t first = tunes.size();
    TuneText* tune = nullptr;
    while (std::getline(in, line)) {
        ++n;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        whole += line;
        whole += '\n';
        if (line.rfind("X:", 0) == 0) {
            tunes.push_back({path.string(), n, trimmed(line.substr(2)), {}, {}});
            tune = &tunes.back();
        }
        if (!tune)
            continue;
        if (tune->title.empty() && line.rfind("T:", 0) == 0)
            tune->title = trimmed(line.substr(2));
        tune->text += line;
        tune->text += '\n';
    }
    if (tunes.size() == first)
        tunes.push_back({path.string(), 1, "", "", whole});
}

// The tunes of a file, or of every "*.abc" below a folder in name order; a
// path that is neither ends the tool with status 2.
inline void collect_tunes(const std::filesystem::path& p, std::vector<TuneText>& tunes, const char* tool)
{
    namespace fs = std::filesystem;
    if (fs::is_directory(p)) {
        std::vector<fs::path> files;
        for (const auto& e : fs::recursive_directory_iterator(p))
            if (e.is_regular_file() && e.path().extension() == ".abc")
                files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const auto& f : files)
            split_tunes(f, tunes);
    } else if (fs::is_regular_file(p)) {
        split_tunes(p, tunes);
    } else {
        std::fprintf(stderr, "%s: no such file or folder: %s\n", tool, p.string().c_str());
        std::exit(2);
    }
}
