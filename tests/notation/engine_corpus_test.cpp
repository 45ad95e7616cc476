// Every tune of the corpus through the engine: the script line model mirrors
// the buffer and every symbol locates its own token.
#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>

#include "engine_fixture.h"

namespace {

// The tunes of a file: from each "X:" line to the next.
std::vector<std::string> split_tunes(const std::string& text)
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

class EngineCorpus : public EngineRun {};

TEST_F(EngineCorpus, EveryTuneMapsEverySymbolToItsOwnToken)
{
    const QString root = QString::fromUtf8(LORV_CORPUS) + "/abc";
    QStringList files;
    for (const QString& folder : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QString& f : QDir(root + "/" + folder).entryList({"*.abc"}, QDir::Files))
            files << root + "/" + folder + "/" + f;
    if (files.isEmpty())
        GTEST_SKIP() << "no corpus at " << root.toStdString();

    int tunes = 0, with_symbols = 0;
    for (const QString& path : files) {
        std::ifstream in(path.toStdString(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        for (const std::string& tune : split_tunes(bytes.str())) {
            SCOPED_TRACE(path.toStdString() + ": " + tune.substr(0, tune.find('\n')));
            run_text(tune);
            expect_model_mirrors_buffer();
            expect_symbols_own_their_tokens();
            ++tunes;
            if (voice_count > 0 && voice_table[0].symbol_count > 0)
                ++with_symbols;
            console.clear();
            if (HasFailure())
                return;
        }
    }
    EXPECT_GT(tunes, 1000);
    EXPECT_GT(with_symbols, tunes * 9 / 10);
}

}   // namespace
