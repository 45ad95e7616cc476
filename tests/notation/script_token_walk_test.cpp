// A walk of lookups in rising symbol order finds what single lookups find.
#include <gtest/gtest.h>

#include <tuple>

#include "engine_fixture.h"
#include "notation/score.h"
#include "notation/script_lines.h"

namespace {

using Found = std::tuple<int, int, int>;   // result, line, token

Found single(int voice, int symbol)
{
    const int r = LocateScriptToken(voice, symbol);
    return {r, found_line_index, found_token_index};
}

Found walked(int voice, int symbol, ScriptTokenWalk& walk)
{
    const int r = LocateScriptTokenFrom(voice, symbol, walk);
    return {r, found_line_index, found_token_index};
}

// An earlier tune, then two voices, a line that switches voices inside, a
// body key change (units without tokens), an inline key and lyrics.
TEST_F(EngineRun, WalkedLookupsEqualSingleOnes)
{
    run_text("X:1\nT:a\nK:F\nFGAB|\n"
             "X:2\nT:b\nM:4/4\nL:1/8\nK:C\nV:1\nV:2 clef=bass\n"
             "[V:1] CDEF GABc|[V:2] C,D,E,F, G,A,B,C|\n"
             "w: a b c d e f g h\n"
             "[V:1] cBAG [V:2] C,2 D,2 [V:1] FEDC|\n"
             "K:G\n"
             "[V:1] GABc [K:D] d2 e2|\n"
             "[V:2] G,4 B,4|\n");
    ASSERT_GT(voice_count, 0);
    for (int v = 0; v < voice_count; ++v) {
        const int n = voice_table[v].symbol_count;
        ASSERT_GT(n, 3) << v;
        ScriptTokenWalk walk;
        for (int c = 0; c < n; ++c)
            EXPECT_EQ(walked(v, c, walk), single(v, c)) << "voice " << v << " symbol " << c;
        // Past the end, back to the start and before it: still the single lookup's answers.
        EXPECT_EQ(walked(v, n, walk), single(v, n));
        EXPECT_EQ(walked(v, 0, walk), single(v, 0));
        EXPECT_EQ(walked(v, -1, walk), single(v, -1));
        EXPECT_EQ(walked(v, n - 1, walk), single(v, n - 1));
    }
}

}   // namespace
