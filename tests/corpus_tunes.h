#pragma once
// The corpus as the tests that read it take it: its ABC files, their bytes,
// and each file's tunes.
#include <QDir>
#include <QString>
#include <QStringList>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The "*.abc" files in the folders of the corpus's abc/ folder; empty when
// there is no corpus.
inline QStringList corpus_abc_files()
{
    const QString root = QString::fromUtf8(LORV_CORPUS) + "/abc";
    QStringList files;
    for (const QString& folder : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QString& f : QDir(root + "/" + folder).entryList({"*.abc"}, QDir::Files))
            files << root + "/" + folder + "/" + f;
    return files;
}

inline std::string file_bytes(const QString& path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The tunes of a file: from each "X:" line to the next.
inline std::vector<std::string> split_tunes(const std::string& text)
{
    std::vector<std::string> tunes;
    std::size_t start = std::string::npos, pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        if (text.compare(pos, 2, "X:") == 0) {
            if (start != std::string::npos)
                tunes.push_back(text.substr(start, pos - start));
            start = pos;
        }
        pos = end + 1;
    }
    if (start != std::string::npos)
        tunes.push_back(text.substr(start));
    return tunes;
}
