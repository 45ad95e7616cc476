// The tie of a head of a symbol as the script holds it (with the beat pieces
// the display split off it) agrees with the merged symbol.
#include <gtest/gtest.h>

#include "notation/engine_setup.h"
#include "notation/score.h"
#include "notation/symbol_writer.h"
#include "tests/engine_state_fixture.h"

namespace {

class ScriptHeadTie : public EngineStateTest {
protected:
    void SetUp() override
    {
        EngineStateTest::SetUp();
        alloc_engine_tables();
        voice_count = 1;
    }
    void TearDown() override
    {
        free_engine_tables();
        voice_count = 0;
        EngineStateTest::TearDown();
    }
    void add(int type, int beat_piece, std::initializer_list<int> ties)
    {
        SymbolRecord s;
        s.type = type;
        s.beat_piece = beat_piece;
        for (int t : ties) {
            NoteHead h;
            h.pitch = 20 + static_cast<int>(s.heads.size());
            h.tie = t;
            s.heads.push_back(h);
        }
        s.head_count = static_cast<int>(s.heads.size());
        voice_symbols[0].push_back(s);
        voice_table[0].symbol_count = static_cast<int>(voice_symbols[0].size());
    }
};

TEST_F(ScriptHeadTie, AgreesWithTheMergedSymbol)
{
    add(NOTE, 0, {0, 0});   // split: the last piece ties the second head, the middle one the first
    add(JIANPU_CONTINUATION, 1, {1, 0});
    add(JIANPU_CONTINUATION, 1, {0, 2});
    add(NOTE, 0, {3});   // split, tied on the note, not on its piece
    add(JIANPU_CONTINUATION, 1, {0});
    add(NOTE, 0, {0, 1, 0});   // not split
    add(NOTE, 0, {0});         // a piece with more heads than its note
    add(JIANPU_CONTINUATION, 1, {0, 4});
    add(BAR, 0, {});
    add(NOTE, 0, {0});   // its piece lies beyond symbol_count
    add(JIANPU_CONTINUATION, 1, {2});
    voice_table[0].symbol_count -= 1;

    const int n = static_cast<int>(voice_symbols[0].size());
    for (int c = -1; c <= n; ++c) {
        const SymbolRecord merged = script_symbol(0, c);
        for (int h = -1; h < 4; ++h) {
            const int expected = h >= 0 && h < static_cast<int>(merged.heads.size()) ? merged.heads[h].tie : 0;
            EXPECT_EQ(script_head_tie(0, c, h), expected) << "column " << c << " head " << h;
        }
    }
    EXPECT_EQ(script_head_tie(0, 0, 1), 2);
    EXPECT_EQ(script_head_tie(0, 0, 0), 0);   // the middle piece's tie is not the unit's
    EXPECT_EQ(script_head_tie(0, 3, 0), 3);
    EXPECT_EQ(script_head_tie(0, 9, 0), 0);
    EXPECT_EQ(script_head_tie(1, 0, 0), 0);
}

}   // namespace
