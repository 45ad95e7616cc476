/*
 * Checks how long jianpu notes and rests are cut into beat-sized pieces, and which piece receives
 * the marks of the original symbol. The first tests hand a small vector to split_jianpu_symbols,
 * which rewrites it in place and returns the new symbol count, and then look at the pieces by
 * index. The last two tests fill the global voice tables and go through split_jianpu_beats, which
 * must also bring symbol_count of the voices up to date. A beat is 48 length units here, so a half
 * is 96 and a whole 192.
 */
#include "render/jianpu_prepare.h"

#include <string>
#include <vector>

#include "jianpu_fixture.h"
#include "render/jianpu_widths.h"

namespace {

// One piece: type, length, dots.
struct Piece {
    int type, length, dots;
    bool operator==(const Piece&) const = default;
};

// Spelled out for failure messages, because gtest would print a plain struct as raw bytes. A
// dotted quarter gives one group with its type, 72 and 1.
std::string show(const std::vector<Piece>& pieces)
{
    std::string out;
    for (const Piece& p : pieces)
        out += "(" + std::to_string(p.type) + " " + std::to_string(p.length) + " " + std::to_string(p.dots) + ")";
    return out;
}

// Reduces the first count symbols to comparable pieces, so count must not exceed the vector's
// size. On the way it checks that the split cut the length of the heads along with the symbol, for
// chords on each head.
std::vector<Piece> pieces_of(const std::vector<SymbolRecord>& symbols, int count)
{
    std::vector<Piece> out;
    for (int i = 0; i < count; ++i) {
        out.push_back({symbols[i].type, symbols[i].length, symbols[i].dots});
        for (const NoteHead& h : symbols[i].heads)
            EXPECT_EQ(h.length, symbols[i].length) << "heads follow the symbol's length at " << i;
    }
    return out;
}

constexpr int C = JIANPU_CONTINUATION;

}   // namespace

using JianpuPrepare = JianpuTest;

// What is left after the whole beats becomes a piece of its own: 168 is 3 * 48 + 24, and 180 is 3
// * 48 + 36, where 36 is a dotted 24. Rests repeat as rests where notes continue as dashes. A rest
// of 168 keeps its last 24, but one of 120 ends after two beats.
TEST_F(JianpuPrepare, BeatSplitTable)
{
    struct Case {
        const char* what;
        SymbolRecord symbol;
        std::vector<Piece> expected;
    };
    // The same length as the visible whole rest in the table, which becomes four pieces; the
    // hidden flag alone keeps this one whole.
    SymbolRecord hidden_rest = make_rest(192);
    hidden_rest.hidden = 1;
    // clang-format off
    const Case cases[] = {
        {"quarter", make_note({16}, 48), {{NOTE, 48, 0}}},
        {"dotted quarter", make_note({16}, 72), {{NOTE, 72, 1}}},
        {"half", make_note({16}, 96), {{NOTE, 48, 0}, {C, 48, 0}}},
        {"dotted half", make_note({16}, 144), {{NOTE, 48, 0}, {C, 48, 0}, {C, 48, 0}}},
        {"double-dotted half", make_note({16}, 168), {{NOTE, 48, 0}, {C, 48, 0}, {C, 48, 0}, {C, 24, 0}}},
        {"triple-dotted half", make_note({16}, 180), {{NOTE, 48, 0}, {C, 48, 0}, {C, 48, 0}, {C, 36, 1}}},
        {"double-dotted rest", make_rest(168), {{REST, 48, 0}, {REST, 48, 0}, {REST, 48, 0}, {REST, 24, 0}}},
        {"whole", make_note({16}, 192), {{NOTE, 48, 0}, {C, 48, 0}, {C, 48, 0}, {C, 48, 0}}},
        {"dotted whole", make_note({16}, 288), {{NOTE, 48, 0}, {C, 48, 0}, {C, 48, 0}, {C, 48, 0}, {C, 48, 0}, {C, 48, 0}}},
        // clang-format on
        {"double-dotted whole",
         make_note({16}, 336),
         {{NOTE, 48, 0}, {C, 48, 0}, {C, 48, 0}, {C, 48, 0}, {C, 48, 0}, {C, 48, 0}, {C, 48, 0}}},
        {"chord half", make_note({16, 18}, 96), {{NOTE, 48, 0}, {C, 48, 0}}},
        {"whole rest", make_rest(192), {{REST, 48, 0}, {REST, 48, 0}, {REST, 48, 0}, {REST, 48, 0}}},
        {"rest of 120 drops its remainder", make_rest(120), {{REST, 48, 0}, {REST, 48, 0}}},
        {"dotted half rest", make_rest(144), {{REST, 48, 0}, {REST, 48, 0}, {REST, 48, 0}}},
        {"invisible rest", hidden_rest, {{REST, 192, 0}}},
    };
    for (const Case& k : cases) {
        // Bars on both sides show that the pieces are inserted between the neighbours and that the
        // closing bar moves back. A half turns the three symbols into four, with the bar now at
        // index 3.
        std::vector<SymbolRecord> v{make_bar(), k.symbol, make_bar()};
        const int n = split_jianpu_symbols(v, 3);
        ASSERT_EQ(n, static_cast<int>(k.expected.size()) + 2) << k.what;
        // Cuts off both bars: from index 1 up to, but not including, n - 1. The assertion on n
        // above has to come first, as a wrong count would put this range outside the vector.
        std::vector<SymbolRecord> inner(v.begin() + 1, v.begin() + n - 1);
        EXPECT_EQ(pieces_of(inner, n - 2), k.expected) << k.what << ": " << show(pieces_of(inner, n - 2));
        EXPECT_EQ(v[n - 1].type, BAR) << k.what;
    }
}

// The tail is the one piece that shows the digit again, so it has to look like a tied note: same
// pitch, no repeated accidental, and the marks that belong to the note's end.
TEST_F(JianpuPrepare, ADoubleDotShowsItsTailDigitTiedToTheNote)
{
    SymbolRecord n = make_note({16}, 168);
    n.heads[0].tie = 1;
    n.heads[0].accidental = ACC_SHARP;
    n.hairpin_end = 1;
    std::vector<SymbolRecord> v{n};
    // 168 gives the note, two dashes and a rest of 24, so the tail stands at index 3.
    ASSERT_EQ(split_jianpu_symbols(v, 1), 4);
    const SymbolRecord& tail = v[3];
    EXPECT_TRUE(shows_digit(tail));
    EXPECT_FALSE(shows_digit(v[1])) << "beat continuations are dashes";
    EXPECT_EQ(tail.voice, -1);
    EXPECT_EQ(tail.heads[0].pitch, 16);
    EXPECT_EQ(tail.heads[0].accidental, 0) << "the sign is not repeated";
    EXPECT_EQ(tail.heads[0].tie, 1) << "a tie leaves from the end of the note";
    EXPECT_EQ(v[0].heads[0].tie, 0);
    EXPECT_EQ(tail.hairpin_end, 1);
    EXPECT_EQ(v[0].hairpin_end, 0);
    // The tail's length of 24 is an eighth, hence one flag.
    EXPECT_EQ(tail.flags, 1);
}

// A half gives two pieces, so v[0] is both the head and the first beat, and v[1] is the last one.
// Marks that begin something stay on the head; marks that end something would stop a beat early if
// they stayed there too.
TEST_F(JianpuPrepare, PiecesCarryNoStartMarksAndTheEndMarksMoveToTheLast)
{
    SymbolRecord half = make_note({16}, 96);
    half.hairpin_end = 1;
    half.hairpin_start = 2;
    half.slur_starts = 1;
    half.line_end = 1;
    std::strcpy(half.text, "Am");
    // A text decoration before and after the ")" keeps its own text.
    half.decorations.codes = {500, 14, 500};
    // The texts run parallel to the codes, with an empty one for code 14, the closing parenthesis.
    // When that code moves to the last piece, its text slot must go too, or "@dddown" would no
    // longer stand beside the second 500.
    half.decorations.texts = {"@duup", "", "@dddown"};
    half.decorations.count = 3;
    half.grace.count = 1;
    half.grace.pitches = {17};
    half.grace.accidentals = {0};

    std::vector<SymbolRecord> v{half};
    ASSERT_EQ(split_jianpu_symbols(v, 1), 2);
    const SymbolRecord& head = v[0];
    const SymbolRecord& tail = v[1];
    EXPECT_EQ(head.hairpin_end, 0);
    EXPECT_EQ(head.hairpin_start, 2);
    EXPECT_EQ(head.slur_starts, 1);
    EXPECT_EQ(head.line_end, 0) << "the music line ends after the last beat";
    EXPECT_STREQ(head.text, "Am");
    EXPECT_EQ(head.grace.count, 1);
    ASSERT_EQ(head.decorations.count, 2);
    EXPECT_EQ(head.decorations.codes, (std::vector<int>{500, 500}));
    EXPECT_EQ(head.decorations.texts, (std::vector<std::string>{"@duup", "@dddown"}));

    EXPECT_EQ(tail.type, JIANPU_CONTINUATION);
    EXPECT_EQ(tail.hairpin_end, 1);
    EXPECT_EQ(tail.hairpin_start, 0);
    EXPECT_EQ(tail.slur_starts, 0);
    EXPECT_EQ(tail.line_end, 1);
    EXPECT_STREQ(tail.text, "");
    EXPECT_EQ(tail.grace.count, 0);
    EXPECT_EQ(tail.voice, -1);
    // Start and end are both set, so the dash forms a beam group of its own and does not join a
    // neighbour's.
    EXPECT_EQ(tail.beam_start, 1);
    EXPECT_EQ(tail.beam_end, 1);
    EXPECT_EQ(tail.head_kind, 1);
    ASSERT_EQ(tail.decorations.count, 1);
    EXPECT_EQ(tail.decorations.codes, std::vector<int>{14});
    EXPECT_EQ(tail.decorations.texts.size(), 1u);
}

// 144 makes three rests, which gives a middle piece to check: it may carry neither the start marks
// of the first nor the end marks of the last.
TEST_F(JianpuPrepare, LongRestHandsItsCloseParenAndHairpinEndToTheLastRest)
{
    SymbolRecord rest = make_rest(144);
    rest.hairpin_end = 2;
    rest.hairpin_start = 1;
    rest.decorations.codes = {14};
    rest.decorations.texts = {""};
    rest.decorations.count = 1;
    std::vector<SymbolRecord> v{rest};
    ASSERT_EQ(split_jianpu_symbols(v, 1), 3);
    EXPECT_EQ(v[0].decorations.count, 0);
    EXPECT_EQ(v[0].hairpin_end, 0);
    EXPECT_EQ(v[0].hairpin_start, 1);
    EXPECT_EQ(v[1].hairpin_start, 0) << "a crescendo starts once";
    EXPECT_EQ(v[1].decorations.count, 0);
    EXPECT_EQ(v[2].hairpin_end, 2);
    EXPECT_EQ(v[2].decorations.codes, std::vector<int>{14});
}

TEST_F(JianpuPrepare, OnlyJianpuVoicesAreSplitAndTheirCountsFollow)
{
    voice_count = 2;
    voice_table[1] = VoiceRecord{};
    voice_table[1].style = STYLE_STAFF;
    // Both voices get the same whole note, so only the style can explain four symbols in one and a
    // single symbol in the other.
    add(0, make_note({16}, 192, 0));
    add(1, make_note({16}, 192, 1));
    split_jianpu_beats();
    EXPECT_EQ(voice_table[0].symbol_count, 4);
    EXPECT_EQ(voice_table[1].symbol_count, 1);
    EXPECT_EQ(voice_symbols[1][0].length, 192);
    // A second split leaves the pieces as they are.
    split_jianpu_beats();
    EXPECT_EQ(voice_table[0].symbol_count, 4);
}

TEST_F(JianpuPrepare, LyricsStayOnTheirNotesAfterASplit)
{
    // Three notes of the script: a double-dotted half, a half and a quarter,
    // with one syllable each; the middle one is wide.
    add(0, make_note({16}, 168));
    add(0, make_note({17}, 96));
    add(0, make_note({18}, 48));
    voice_table[0].verse_count = 1;
    // Syllables are matched to notes by counting. If the pieces counted as notes, the wide one
    // would land on index 1, the first dash, and not on the half note.
    lyrics_store[0] = {{"a", "wwwwwwwwwwww", "b"}};

    split_jianpu_beats();
    std::vector<SymbolRecord>& v = voice_symbols[0];
    const int n = voice_table[0].symbol_count;
    // 168 gives four symbols, 96 gives two and 48 stays one: 4 + 2 + 1 = 7, with the script's
    // notes at 0, 4 and 6.
    ASSERT_EQ(n, 7);
    // Every note count sees the three notes of the script only.
    EXPECT_EQ(count_notes_in_range(v, 0, n), 3);
    EXPECT_EQ(count_script_notes_in_range(v, 0, n), 3);
    // The end of the range is exclusive, so index 6, the quarter itself, is not counted.
    EXPECT_EQ(count_notes_in_range(v, 0, 6), 2) << "the quarter is the third note";

    table_metrics = 1;
    set_jianpu_symbol_widths(0, n, v, 0);
    const float d = jianpu_digit_width();
    // The wide syllable widens the half note (index 4) and nothing else.
    EXPECT_GT(v[4].left_width, 3 * d);
    for (int i : {0, 1, 2, 3, 5, 6})
        EXPECT_LT(v[i].left_width, 2 * d) << i;
}
