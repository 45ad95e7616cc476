// Every tune of the corpus and every test script: every symbol written back
// as it is gives, at a fresh engine run, the same symbols, and no text outside
// the rewritten symbol tokens changes.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "tests/corpus_tunes.h"
#include "write_back_harness.h"

namespace {

bool rewritten_kind(int kind) { return kind == TOKEN_NOTE || kind == TOKEN_REST || kind == TOKEN_BAR; }

std::string without_signs(std::string text)
{
    std::erase_if(text, [](char c) { return c == '<' || c == '>'; });
    return text;
}

class WriteBackScripts : public EditRun {
protected:
    // Writes back every symbol of every voice and checks the promise and that
    // only symbol tokens changed.
    void write_back_unchanged(const std::string& script, LineBreaking mode)
    {
        reset_engine_state();
        load(script, mode);
        const std::vector<ScriptLine> old_lines = ScriptLineList;
        edit_and_check(
            [](CCrystalTextBuffer&) {
                for (int v = 0; v < voice_count; ++v) {
                    const int last = voice_table[v].symbol_count - 2;
                    if (last >= 0 && WriteBackRange(v, 0, last) != 1)
                        return false;
                }
                return true;
            },
            mode);
        // The fresh run rebuilt the line model from the edited script.
        ASSERT_EQ(ScriptLineList.size(), old_lines.size());
        for (std::size_t n = 0; n < old_lines.size(); ++n) {
            const auto& was = old_lines[n].tokens;
            const auto& now = ScriptLineList[n].tokens;
            ASSERT_EQ(was.size(), now.size()) << "line " << n;
            for (std::size_t t = 0; t < was.size(); ++t) {
                if (rewritten_kind(was[t].kind))
                    continue;
                // Only a broken-rhythm sign may leave a plain text.
                if (was[t].text != now[t].text) {
                    EXPECT_EQ(without_signs(was[t].text), now[t].text) << "line " << n << " token " << t;
                }
            }
        }
        console.clear();
    }
};

// The corpus cases carry "Corpus" in their names, which leaves them out of a
// build without the corpus.
class WriteBackCorpus : public WriteBackScripts {};

// The scripts of the test data: staff, numbered notation, tablature, text blocks.
TEST_F(WriteBackScripts, TestScriptsWrittenBackUnchanged)
{
    for (const char* name :
         {"engine/body_fields.abc", "engine/skip_history.abc", "engine/text_blocks.abc", "engine/title_first.abc",
          "engine/two_tunes.abc", "marks/marks.abc", "parser/two_voices.abc", "render/staff_symbols.abc",
          "render/systems.abc", "render/two_voices.abc", "tab/standard.abc", "tab/styles.abc", "tab/styles1.abc",
          "tab/styles2.abc", "tab/styles3.abc", "jianpu/features.abc", "jianpu/jasmine.abc", "app/shots.abc"}) {
        std::ifstream in(std::string(LORV_TEST_DATA) + "/" + name, std::ios::binary);
        ASSERT_TRUE(in) << name;
        std::stringstream bytes;
        bytes << in.rdbuf();
        for (LineBreaking mode : {LineBreaking::one_line, LineBreaking::as_formatted}) {
            SCOPED_TRACE(testing::Message() << name << (mode == LineBreaking::one_line ? " (one line)" : " (pages)"));
            write_back_unchanged(bytes.str(), mode);
            if (HasFailure())
                return;
        }
    }
}

TEST_F(WriteBackCorpus, EveryTuneWrittenBackUnchanged)
{
    const QStringList files = corpus_abc_files();
    if (files.isEmpty())
        GTEST_SKIP() << "no corpus at " << LORV_CORPUS;

    int tunes = 0;
    for (const QString& path : files) {
        for (const std::string& tune : split_tunes(file_bytes(path))) {
            SCOPED_TRACE(path.toStdString() + ": " + tune.substr(0, tune.find('\n')));
            // Tunes alternate between the two ways the views run the engine.
            const LineBreaking mode = tunes++ % 2 ? LineBreaking::one_line : LineBreaking::as_formatted;
            write_back_unchanged(tune, mode);
            if (HasFailure())
                return;
        }
    }
    // The corpus was read, not skipped over.
    EXPECT_GT(tunes, 1000);
}

// Edits at places chosen at random (with a fixed seed) in a sixth of the
// tunes that read without a syntax error: deleting a symbol or a few,
// inserting a note, and changing notes of a range.
TEST_F(WriteBackCorpus, EditsAtRandomPlaces)
{
    const QStringList files = corpus_abc_files();
    if (files.isEmpty())
        GTEST_SKIP() << "no corpus at " << LORV_CORPUS;
    std::mt19937 random(7);
    int tunes = 0, edited = 0;
    for (const QString& path : files) {
        for (const std::string& tune : split_tunes(file_bytes(path))) {
            if (tunes++ % 6)
                continue;
            for (int kind = 0; kind < 4; ++kind) {
                const LineBreaking mode = (tunes + kind) % 2 ? LineBreaking::one_line : LineBreaking::as_formatted;
                reset_engine_state();
                console.clear();
                load(tune, mode);
                const int count = voice_count > 0 ? voice_table[0].symbol_count - 1 : 0;
                if (count < 2 || console.text().find("rror") != std::string::npos)
                    break;
                const int a = std::uniform_int_distribution<int>(0, count - 1)(random);
                const int b = std::min(count - 1, a + std::uniform_int_distribution<int>(0, 3)(random));
                SCOPED_TRACE(testing::Message() << path.toStdString() << ": " << tune.substr(0, tune.find('\n'))
                                                << " edit " << kind << " at " << a << ".." << b);
                edit_and_check(
                    [&](CCrystalTextBuffer&) {
                        std::vector<SymbolRecord>& s = voice_symbols[0];
                        switch (kind) {
                        case 0: {
                            // Text blocks, skips and field-line changes have no token to delete.
                            const int type = s[a].type;
                            return DeleteSymbol(0, a) >= 0 || type == TEXT_BLOCK || type == VERTICAL_SKIP ||
                                type == CLEF || type == KEYSIG || type == TIMESIG;
                        }
                        case 1:
                            return DeleteRange(0, a, b) >= 0;
                        case 2: {
                            SymbolRecord n = symbol_template;
                            n.type = NOTE;
                            AddOrUpdateHead(n, 20 + a % 7, 24 * (1 + a % 3), a % 4);
                            n.beam_start = n.beam_end = a % 2;
                            identify_note_head(n, 0);
                            return InsertSymbol(0, a, n) == a;
                        }
                        default:
                            for (int c = a; c <= b; ++c)
                                if (s[c].type == NOTE && !s[c].heads.empty()) {
                                    s[c].heads[0].accidental = ACC_SHARP;
                                    s[c].beam_end = 1;
                                }
                            return WriteBackRange(0, a, b) == 1;
                        }
                    },
                    mode);
                ++edited;
                console.clear();
                if (HasFailure())
                    return;
            }
        }
    }
    EXPECT_GT(edited, 500);
}

}   // namespace
