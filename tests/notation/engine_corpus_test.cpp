// Every tune of the corpus through the engine: the script line model mirrors
// the buffer and every symbol locates its own token.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "tests/corpus_tunes.h"

namespace {

class EngineCorpus : public EngineRun {};

TEST_F(EngineCorpus, EveryTuneMapsEverySymbolToItsOwnToken)
{
    const QStringList files = corpus_abc_files();
    if (files.isEmpty())
        GTEST_SKIP() << "no corpus at " << LORV_CORPUS;

    int tunes = 0, with_symbols = 0;
    for (const QString& path : files) {
        for (const std::string& tune : split_tunes(file_bytes(path))) {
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
