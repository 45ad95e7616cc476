/*
 * Pins down how much room set_staff_symbol_widths gives a symbol on its left and right, from note
 * heads and bar kinds up to lyrics, decorations and grace notes. A test fills one or more voices
 * through the fixture, runs the layout passes and reads the results back out of the voice's
 * vector. Where a result depends on height, stems or bar numbers the test goes through prepare;
 * several others call the width pass directly on hand-set symbols. Voices pile up within a test,
 * so a loop adds a new voice per case and looks only at that one.
 */
#include "layout_fixture.h"

#include "platform/console.h"

// Text widths come from the built-in table (table_metrics): "0" 0.5, "2" 0.5,
// "A" 0.722, "m" 0.778 ... in units of the font size. Default sizes:
// gchordfont 10/0.7, bar fonts and vocalfont 12/0.7, jianpufont 20.
namespace {

using StaffWidths = ScoreLayoutFixture;

constexpr float gchord_size = 10.0f / 0.7f;
constexpr float bar_font_size = 12.0f / 0.7f;

// The width pass comes last because it depends on the results of the others: height decides
// whether a bar number needs room, and stem direction whether a neighbour is pushed away. The
// range is half open, so 0 and n cover the whole voice.
void prepare(int v, std::vector<SymbolRecord>& s, int n)
{
    set_symbol_y(0, n, s);
    set_stems(0, n, s);
    compute_symbol_times(0, n, s, voice_table[v].meter_start);
    set_staff_symbol_widths(0, n, s, v);
}

struct NoteCase {
    const char* name;
    std::vector<int> pitches;
    int length;
    std::vector<int> accidentals;
    bool alone;   // a beam group of its own
    float wl, wr;
};

TEST_F(StaffWidths, NotesByHeadDotsAndFlags)
{
    // The extras add up from a quarter's 6 and 6. A sharp takes 5 more on the left; the first dot
    // takes 6 on the right and the second 3.5 more, giving 12 and 15.5. In a space, the dot of a
    // lone eighth fits into the 12 that the flag already claims; on a line it needs 17.
    const NoteCase cases[] = {
        {"quarter", {16}, 48, {}, false, 6, 6},
        {"half", {16}, 96, {}, false, 6, 14},
        {"whole", {16}, 192, {}, false, 8, 18},
        {"quarter with sharp", {16}, 48, {ACC_SHARP}, false, 11, 6},
        {"dotted quarter", {16}, 72, {}, false, 6, 12},
        {"double-dotted quarter", {16}, 84, {}, false, 6, 15.5f},
        {"lone eighth, stem up", {16}, 24, {}, true, 6, 12},
        {"lone dotted eighth on a line", {16}, 36, {}, true, 6, 17},
        {"lone dotted eighth in a space", {17}, 36, {}, true, 6, 12},
        {"beamed eighth", {16}, 24, {}, false, 6, 6},
    };
    for (const NoteCase& c : cases) {
        const int v = add_voice();
        SymbolRecord& s = note(v, c.pitches, c.length, c.accidentals);
        // Marking the note as both start and end of its beam group leaves it with a flag of its
        // own, which is why the lone eighth expects 12 on the right and the beamed one only 6.
        s.beam_start = s.beam_end = c.alone;
        prepare(v, sym(v), count(v));
        const SymbolRecord& r = sym(v)[0];
        EXPECT_FLOAT_EQ(r.left_width, c.wl) << c.name;
        EXPECT_FLOAT_EQ(r.right_width, c.wr) << c.name;
        // With no text or neighbour to ask for more, the p and x pairs must come out equal to the
        // plain widths.
        EXPECT_FLOAT_EQ(r.pl, c.wl) << c.name;
        EXPECT_FLOAT_EQ(r.xl, c.wl) << c.name;
        EXPECT_FLOAT_EQ(r.pr, c.wr) << c.name;
        EXPECT_FLOAT_EQ(r.xr, c.wr) << c.name;
    }
}

TEST_F(StaffWidths, TablatureNotesTakeTheirWidthFromTheTabFont)
{
    const int v = add_voice(STYLE_TAB);
    note(v, 2, 48);
    set_staff_symbol_widths(0, count(v), sym(v), v);
    EXPECT_FLOAT_EQ(sym(v)[0].left_width, 0.35f * current_format.tabfont.size);
    EXPECT_FLOAT_EQ(sym(v)[0].right_width, 0.35f * current_format.tabfont.size);
}

TEST_F(StaffWidths, OtherSymbolsByType)
{
    const int v = add_voice();
    // Indexed by bar kind. The bars are appended first and in kind order, so a symbol's index
    // equals its kind; anything inserted before them would break the lookups below.
    const float bars[][2] = {{0, 0}, {3, 3}, {7, 4}, {3, 12}, {12, 3}, {12, 12}, {3, 9}, {9, 3}, {0, 0}, {3, 3}};
    for (int kind = 0; kind < 10; ++kind)
        bar(v, kind);
    bar(v, 12);                           // 10: no such kind
    meter(v, 3, 4);                       // 11
    meter(v, 12, 8);                      // 12
    key(v, 3);                            // 13
    SymbolRecord& naturals = key(v, 0);   // 14: no accidental left
    naturals.value_b = 0;
    // HIDDEN splits its value_a evenly, 30 into 15 and 15, while STAFF_END puts half of its 120 on
    // the left and nothing on the right.
    append(v, HIDDEN).value_a = 30;       // 15
    append(v, STAFF_END).value_a = 120;   // 16
    append(v, CLEF);                      // 17
    set_staff_symbol_widths(0, count(v), sym(v), v);
    for (int kind = 0; kind < 10; ++kind) {
        EXPECT_FLOAT_EQ(sym(v)[kind].left_width, bars[kind][0]) << "bar kind " << kind;
        EXPECT_FLOAT_EQ(sym(v)[kind].right_width, bars[kind][1]) << "bar kind " << kind;
    }
    // Starts at symbol 10, hence the offset of 10 in the loop. The bar of an unknown kind gets
    // zero widths and, unlike an unknown symbol type, no special treatment is expected of it here.
    const float others[][2] = {{0, 0}, {8, 12}, {12, 16}, {2, 17}, {3, 3}, {15, 15}, {60, 0}, {13.5f, 13.5f}};
    for (int i = 10; i < count(v); ++i) {
        EXPECT_FLOAT_EQ(sym(v)[i].left_width, others[i - 10][0]) << "symbol " << i;
        EXPECT_FLOAT_EQ(sym(v)[i].right_width, others[i - 10][1]) << "symbol " << i;
    }
}

TEST_F(StaffWidths, ClefKeepsItsWidthsWhenOnlyTablatureIsShown)
{
    const int v = add_voice(STYLE_TAB);
    SymbolRecord& clef = append(v, CLEF);
    // Values that the width pass would not produce itself, so finding them again proves the clef
    // was left alone.
    clef.left_width = 2;
    clef.right_width = 4;
    set_staff_symbol_widths(0, count(v), sym(v), v);
    EXPECT_FLOAT_EQ(sym(v)[0].left_width, 2);
    EXPECT_FLOAT_EQ(sym(v)[0].right_width, 4);
    // The new voice has the default style. Its presence alone changes the result for the clef in
    // the tablature voice, so the decision looks at the voices together and not just at the one
    // being measured.
    add_voice();
    set_staff_symbol_widths(0, count(v), sym(v), v);
    EXPECT_FLOAT_EQ(sym(v)[0].left_width, 13.5f);
}

TEST_F(StaffWidths, UnknownTypeGetsNoWidthAndATrace)
{
    const int v = add_voice();
    SymbolRecord& skip = append(v, VERTICAL_SKIP);
    // Starts nonzero so that the 0 expected below must have been written by the width pass.
    skip.left_width = 5;
    lorv::ConsoleCapture console;
    set_staff_symbol_widths(0, count(v), sym(v), v);
    EXPECT_EQ(console.text(), ">>> cannot set width for sym type 31\n");
    EXPECT_FLOAT_EQ(sym(v)[0].left_width, 0);
    EXPECT_FLOAT_EQ(sym(v)[0].right_width, 0);
}

TEST_F(StaffWidths, BarNumberAndLabelRoom)
{
    // A setting of 2 shows every second number, so bars 2 and 4 get room and bars 1 and 3 keep the
    // plain 3.
    current_format.barnumbers = 2;
    // Comes to about 4.29, half on each side of the bar, so bar 2 expects about 5.29 on the left
    // and 6.29 on the right.
    const float number = 0.5f * 0.5f * bar_font_size;   // half the width of "2"
    const int v = add_voice();
    bar(v);             // 0: before any note, number 1
    note(v, 28, 192);   // 1: ymax 30, stem down
    bar(v);             // 2: number 2
    note(v, 28, 192);   // 3
    bar(v);             // 4: number 3, not shown
    note(v, 16, 192);   // 5: low note
    bar(v);             // 6: number 4, the note below leaves room
    note(v, 28, 192);   // 7
    prepare(v, sym(v), count(v));
    // The width checks mean nothing if the bars are numbered differently, so wrong numbering stops
    // the test here.
    ASSERT_EQ(sym(v)[0].value_d, 1);
    ASSERT_EQ(sym(v)[2].value_d, 2);
    ASSERT_EQ(sym(v)[6].value_d, 4);
    EXPECT_FLOAT_EQ(sym(v)[2].left_width, number + 1);
    EXPECT_FLOAT_EQ(sym(v)[2].right_width, number + 2);   // a high note follows
    EXPECT_FLOAT_EQ(sym(v)[4].left_width, 3);
    EXPECT_FLOAT_EQ(sym(v)[6].left_width, 3);
    EXPECT_FLOAT_EQ(sym(v)[6].right_width, number + 2);
    EXPECT_FLOAT_EQ(sym(v)[0].left_width, 3);   // 1 is not shown

    // A label on the first selected voice's bar, before any note.
    std::strcpy(sym(v)[0].text, "A");
    // Only the text changed, so heights, stems and times still hold and the width pass can run
    // alone.
    set_staff_symbol_widths(0, count(v), sym(v), v);
    EXPECT_FLOAT_EQ(sym(v)[0].left_width, 0.5f * 0.722f * bar_font_size + 1);
}

TEST_F(StaffWidths, GuitarChordTexts)
{
    const int v = add_voice();
    std::strcpy(note(v, 16, 48).text, "C");      // 0
    std::strcpy(note(v, 16, 48).text, "Am");     // 1: previous at index 0
    std::strcpy(note(v, 16, 48).text, "Gmaj");   // 2
    prepare(v, sym(v), count(v));
    // "Am" is 0.722 + 0.778 = 1.5 font sizes, with 5% added: 22.5. The text starts 8 left of the
    // note, so 14.5 of it lies to the right, and half a gap of about 1.79 brings the expected
    // width to 16.29.
    const float am = 1.5f * gchord_size * 1.05f;
    const float half_gap = 0.125f * gchord_size;                 // neighbouring texts keep a blank apart
    EXPECT_FLOAT_EQ(sym(v)[1].left_width, 6);                    // index 0 does not count
    EXPECT_FLOAT_EQ(sym(v)[1].right_width, am - 8 + half_gap);   // the next text needs room
    EXPECT_FLOAT_EQ(sym(v)[2].left_width, 8 + half_gap);

    // The two characters backslash n split the text: the widest piece counts.
    std::strcpy(sym(v)[1].text, "Am\\nC7");
    // Measured as one string the text would be wider than "Am"; an unchanged result shows that the
    // split happened and that "Am" is the widest piece.
    set_staff_symbol_widths(0, count(v), sym(v), v);
    EXPECT_FLOAT_EQ(sym(v)[1].right_width, am - 8 + half_gap);

    // A text after an ending keeps clear of its bracket.
    const int w = add_voice();
    // A nonzero value_b makes the bar start an ending. Without it the note would not need the 18
    // on its left.
    bar(w).value_b = 1;
    std::strcpy(note(w, 16, 48).text, "D");
    prepare(w, sym(w), count(w));
    EXPECT_FLOAT_EQ(sym(w)[1].left_width, 18);
}

TEST_F(StaffWidths, LyricsWidenTheirNote)
{
    const int v = add_voice();
    voice_table[v].verse_count = 1;
    // Words are handed out to notes only: the bar and the rest are passed over, so symbols 0, 3
    // and 4 get the three entries. An empty entry still uses up its note and leaves the width at
    // 6.
    lyrics_store[v] = VoiceLyrics{LyricLine{"hello", "", "be"}};
    note(v, 16, 48);   // "hello"
    bar(v);
    rest(v, 48);
    note(v, 16, 48);   // ""
    note(v, 16, 48);   // "be"
    prepare(v, sym(v), count(v));
    // Half the text each side, and half the gap that neighbours keep.
    const float half_gap = 0.125f * bar_font_size;
    // The letters add up to 2 font sizes, so half the word is about 17.14 and the half gap of 2.14
    // makes 19.29, well past the 6 of the head.
    const float hello = 0.5f * (0.5f + 0.444f + 0.278f + 0.278f + 0.5f) * bar_font_size + half_gap;
    EXPECT_FLOAT_EQ(sym(v)[0].left_width, hello);
    EXPECT_FLOAT_EQ(sym(v)[0].right_width, hello);
    EXPECT_FLOAT_EQ(sym(v)[3].left_width, 6);
    EXPECT_FLOAT_EQ(sym(v)[4].right_width, 0.5f * (0.5f + 0.444f) * bar_font_size + half_gap);

    // From the middle of the vector the ordinal starts at the notes before.
    sym(v)[4].left_width = sym(v)[4].right_width = 0;
    // Symbol 4 is the third note. Counting from the start of the range instead would give it
    // "hello" and 19.29, not the 10.23 expected for "be".
    set_staff_symbol_widths(4, 5, sym(v), v);
    EXPECT_FLOAT_EQ(sym(v)[4].right_width, 0.5f * (0.5f + 0.444f) * bar_font_size + half_gap);
}

TEST_F(StaffWidths, DecorationsAndGraceNotes)
{
    // Codes from 16 up index this table, so 16 and 17 are its two entries. Position 3 widens the
    // left side and position 1 the right, which gives 6 + 7 = 13 and 6 + 5 = 11; code 18 falls
    // past the count and adds nothing.
    user_decoration_count = 2;
    user_decorations[0].position = 3;
    user_decorations[0].width = 7;
    user_decorations[1].position = 1;
    user_decorations[1].width = 5;
    const float paren = 1.5f * 20 * 0.5f;   // "0" in the jianpu font

    struct Case {
        const char* name;
        std::vector<int> codes;
        std::vector<std::string> texts;
        float wl, wr;
    };
    // In the texts, @dl and @dr choose the side and a plain text adds no width. In the right-hand
    // case "ab" is measured at size 10, not 20, and moved by 2: 9.44 + 2 on top of the head's 6.
    const Case cases[] = {
        {"open paren", {13}, {""}, 6 + paren, 6},
        {"close paren", {14}, {""}, 6, 6 + paren},
        {"slide", {3}, {""}, 16, 6},
        {"user decorations", {16, 17}, {"", ""}, 13, 11},
        {"no such user decoration", {18, 210, 199}, {"", "", ""}, 6, 6},
        {"text to the left", {500}, {"@dlabc"}, 6 + (0.444f + 0.5f + 0.444f) * 20, 6},
        {"text to the right", {500}, {"@dr@x'2'$S'10'ab"}, 6, 6 + 0.944f * 10 + 2},
        {"text above", {500}, {"abc"}, 6, 6},
    };
    for (const Case& c : cases) {
        const int v = add_voice();
        SymbolRecord& s = note(v, 16, 48);
        s.decorations.codes = c.codes;
        s.decorations.texts = c.texts;
        s.decorations.count = static_cast<int>(c.codes.size());
        prepare(v, sym(v), count(v));
        EXPECT_FLOAT_EQ(sym(v)[0].left_width, c.wl) << c.name;
        EXPECT_FLOAT_EQ(sym(v)[0].right_width, c.wr) << c.name;
    }

    // A count beyond the stored codes reads no further than they go.
    const int v = add_voice();
    SymbolRecord& s = note(v, 16, 48);
    s.decorations.codes = {13};
    s.decorations.count = 5;
    prepare(v, sym(v), count(v));
    EXPECT_FLOAT_EQ(sym(v)[0].left_width, 6 + paren);

    for (int style : {1, 0}) {
        const int g = add_voice();
        SymbolRecord& n = note(g, 16, 48);
        n.grace.count = 2;
        n.grace.style = style;
        n.grace.pitches = {18, 19};
        n.grace.accidentals = {ACC_FLAT, 0};
        prepare(g, sym(g), count(g));
        // The room goes wholly to one side: style 1 puts the graces before the note, making the
        // left 27.5, and style 0 puts them after it.
        const float grace = 13.5f + 7 + 1;
        EXPECT_FLOAT_EQ(sym(g)[0].left_width, style ? 6 + grace : 6) << style;
        EXPECT_FLOAT_EQ(sym(g)[0].right_width, style ? 6 : 6 + grace) << style;
    }
    // A lone grace before its note stands 3 further off and takes that room;
    // after the note it keeps the group's width.
    for (int style : {1, 0}) {
        const int g = add_voice();
        SymbolRecord& n = note(g, 16, 48);
        n.grace.count = 1;
        n.grace.style = style;
        n.grace.pitches = {18};
        n.grace.accidentals = {0};
        prepare(g, sym(g), count(g));
        EXPECT_FLOAT_EQ(sym(g)[0].left_width, style ? 6 + 10 + 1 + 3 : 6) << style;
        EXPECT_FLOAT_EQ(sym(g)[0].right_width, style ? 6 : 6 + 10 + 1) << style;
    }
}

TEST_F(StaffWidths, NeighbouringStems)
{
    // Prepare must run here, since the stems that matter are the ones set_stems chooses. A plain
    // quarter takes 6 on the left; an opposite stem before it adds 1, and two high notes in a row
    // add 1.5.
    const int v = add_voice();
    note(v, 16, 48);   // stem up
    note(v, 28, 48);   // stem down after an up stem
    note(v, 29, 48);   // both high
    bar(v);
    note(v, 27, 48);   // a bar in between: nothing
    prepare(v, sym(v), count(v));
    EXPECT_FLOAT_EQ(sym(v)[1].left_width, 7);
    EXPECT_FLOAT_EQ(sym(v)[2].left_width, 7.5f);
    EXPECT_FLOAT_EQ(sym(v)[4].left_width, 6);
}

}   // namespace
