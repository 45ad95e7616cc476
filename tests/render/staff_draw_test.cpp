// Staff symbols on the recording device: key signatures, notes, rests, bars,
// clefs, and the line pass that runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "drawing_probe.h"
#include "notation/engine_flags.h"
#include "notation/engine_setup.h"
#include "notation/format.h"
#include "notation/hook_guard.h"
#include "notation/score.h"
#include "platform/console.h"
#include "render/output.h"
#include "render/staff_draw.h"

namespace {

class StaffDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        alloc_engine_tables();
        set_standard_format(current_format);
        // The helpers below copy symbol_template, so it is reset before a test builds anything.
        reset_symbol_template();
        voice_count = 1;
        voice_table[0] = VoiceRecord{};
        voice_table[0].selected = 1;
        voice_table[0].shown_on_line = 1;
        current_voice = 0;
        first_selected_voice = 0;
        measure_only = 0;
        table_metrics = 0;
        output_mode = OutputMode::paged;
        line_symbols.clear();
        probe = std::make_unique<DrawingProbe>();
    }
    void TearDown() override
    {
        // The probe goes before the tables are freed, the reverse of the order in SetUp.
        probe.reset();
        line_symbols.clear();
        measure_only = 0;
        output_mode = OutputMode::measuring;
        voice_count = 0;
        free_engine_tables();
    }

    // Signs first to last are drawn, counted from 1, and those from first_natural on become
    // naturals. Tests pass 100, beyond the seven possible signs, when nothing is to be cancelled.
    static SymbolRecord keysig(int first, int last, int first_natural, int kind)
    {
        SymbolRecord s = symbol_template;
        s.type = KEYSIG;
        s.value_a = first;
        s.value_b = last;
        s.value_c = first_natural;
        s.value_d = kind;
        return s;
    }

    // A note whose stem attaches at the lowest head (up) or the highest (down).
    static SymbolRecord note(std::vector<int> pitches, int length, int stem, float x = 100)
    {
        SymbolRecord s = symbol_template;
        s.type = NOTE;
        s.voice = 0;
        s.x = x;
        for (int p : pitches) {
            add_note_head(s);
            s.heads.back().pitch = p;
            s.heads.back().length = length;
        }
        s.head_count = static_cast<int>(pitches.size());
        s.length = length;
        // The dots and flags of the symbol come from this call, so the length has to be set before
        // it.
        identify_note_head(s, 0);
        int lo = 1000, hi = -1000;
        for (int p : pitches) {
            // A pitch step is half a line distance, 3 points: pitch 18 is the bottom line at 0, 22
            // the middle line at 12.
            lo = std::min(lo, 3 * p - 54);
            hi = std::max(hi, 3 * p - 54);
        }
        s.ymin = lo;
        s.ymax = hi;
        s.stem = stem;
        s.y = static_cast<float>(stem > 0 ? lo : hi);
        // The stem runs 20 points past the head farthest from where it starts, so a chord gets a
        // longer stem than a single note.
        s.stem_end = stem > 0 ? static_cast<float>(hi + 20) : static_cast<float>(lo - 20);
        // Both marks on one note make it a group of its own, which is drawn with flags and not
        // beams. Tests of beamed notes overwrite them.
        s.beam_start = s.beam_end = 1;
        s.left_width = s.right_width = 4.5f;
        return s;
    }

    // The height is given directly, since a rest has no pitch to work it out from.
    static SymbolRecord rest(int length, float y)
    {
        SymbolRecord s = symbol_template;
        s.type = REST;
        s.x = 100;
        s.y = y;
        add_note_head(s);
        s.heads.back().length = length;
        s.head_count = 1;
        s.length = length;
        identify_note_head(s, 0);
        return s;
    }

    std::unique_ptr<DrawingProbe> probe;
};

// Kind of accidental sign by the first step of its outline.
char sign_of(const DrawingProbe::Fill& f)
{
    // The three outlines start in different directions: a sharp's to the right, a flat's upwards.
    // A step that is neither counts as a natural.
    if (f.first_step.x > 0)
        return '#';
    return f.first_step.y > 0 ? 'b' : 'n';
}

// The heights for a clef are those of treble moved by a fixed amount. The first sharp is at 24 in
// treble, 18 in bass and 21 in alto, and the others keep the same pattern around it.
TEST_F(StaffDraw, KeySignatureHeightsFollowTheClef)
{
    struct Case {
        int clef;
        int kind;
        std::vector<int> heights;
    } cases[] = {
        {CLEF_TREBLE, ACC_SHARP, {24, 15, 27, 18, 9, 21, 12}},  {CLEF_TREBLE, ACC_FLAT, {12, 21, 9, 18, 6, 15, 3}},
        {CLEF_BASS, ACC_SHARP, {18, 9, 21, 12, 3, 15, 6}},      {CLEF_BASS_DOWN8, ACC_FLAT, {6, 15, 3, 12, 0, 9, -3}},
        {CLEF_ALTO, ACC_SHARP, {21, 12, 24, 15, 6, 18, 9}},     {CLEF_TENOR, ACC_SHARP, {27, 18, 30, 21, 12, 24, 15}},
        {CLEF_ALTOU2, ACC_SHARP, {33, 24, 36, 27, 18, 30, 21}}, {CLEF_ALTOD1, ACC_FLAT, {3, 12, 0, 9, -3, 6, -6}},
        {CLEF_ALTOD2, ACC_FLAT, {-3, 6, -6, 3, -9, 0, -12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "clef " << c.clef << " kind " << c.kind);
        probe->dc.clear();
        voice_table[0].key.clef_type = c.clef;
        const int count = draw_keysig(50, keysig(1, 7, 100, c.kind));
        // The count carries the kind in its sign: sharps are positive, flats negative. The line
        // pass stores it as the voice's key signature.
        EXPECT_EQ(count, c.kind == ACC_SHARP ? 7 : -7);
        const auto fills = probe->fills();
        ASSERT_EQ(fills.size(), 7u);
        for (int i = 0; i < 7; ++i) {
            // The signs are 5 points apart from the given x, so the seventh stands at 50 + 6 * 5 =
            // 80.
            EXPECT_TRUE(near(fills[i].at.x, 50 + 5.0f * i)) << fills[i].at.x;
            EXPECT_TRUE(near(fills[i].at.y, static_cast<float>(c.heights[i]))) << i << ": " << fills[i].at.y;
            EXPECT_EQ(sign_of(fills[i]), c.kind == ACC_SHARP ? '#' : 'b');
        }
    }
}

TEST_F(StaffDraw, KeyChangeCancelsWithNaturals)
{
    // Four sharps to two: the first two stay, the third and fourth are cancelled.
    const int count = draw_keysig(0, keysig(1, 4, 3, ACC_SHARP));
    // Cancelled signs are drawn but not counted, so four drawn signs leave a signature of two.
    EXPECT_EQ(count, 2);
    const auto fills = probe->fills();
    ASSERT_EQ(fills.size(), 4u);
    const char signs[] = {'#', '#', 'n', 'n'};
    const int heights[] = {24, 15, 27, 18};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sign_of(fills[i]), signs[i]) << i;
        EXPECT_TRUE(near(fills[i].at.y, static_cast<float>(heights[i]))) << i;
    }

    // Flats to sharps: every flat cancelled, nothing counted.
    probe->dc.clear();
    // Cancelling starts at the first sign, so all three flats turn into naturals at the flats'
    // places.
    EXPECT_EQ(draw_keysig(0, keysig(1, 3, 1, ACC_FLAT)), 0);
    const auto naturals = probe->fills();
    ASSERT_EQ(naturals.size(), 3u);
    for (const auto& f : naturals)
        EXPECT_EQ(sign_of(f), 'n');
}

TEST_F(StaffDraw, KeySignatureOutsideItsTablesDrawsNothing)
{
    lorv::ConsoleCapture console;
    // Signs run from 1 to 7. A last of 8, or a first of 0 or -5, is outside the tables and returns
    // 0 without a message.
    EXPECT_EQ(draw_keysig(0, keysig(1, 8, 100, ACC_SHARP)), 0);
    EXPECT_EQ(draw_keysig(0, keysig(0, 3, 100, ACC_SHARP)), 0);
    EXPECT_EQ(draw_keysig(0, keysig(-5, 2, 100, ACC_FLAT)), 0);
    EXPECT_TRUE(console.text().empty());
    // The range is valid here but the kind is not, and that case reports to the console.
    EXPECT_EQ(draw_keysig(0, keysig(1, 2, 100, ACC_NATURAL)), 0);
    EXPECT_NE(console.text().find("wrong type in draw_keysig"), std::string::npos);
    EXPECT_EQ(probe->count("BeginPath"), 0);
}

// Two heads on one pitch lie on top of each other, so the second voice is shown by an extra stem
// up on the right, next to the ordinary one down on the left.
TEST_F(StaffDraw, UnisonGetsASecondUpStemOfTwenty)
{
    SymbolRecord s = note({23, 23}, 48, -1);   // [cc], stem down from y 15
    float base = 0;
    draw_note(s.x, 4.5f, 100, s, 1, base);
    const auto strokes = probe->strokes();
    // The head is at 3 * 23 - 54 = 15. The extra stem starts 1 above it at x 100 + 3.5 and ends 20
    // above the head, at 35.
    const bool up20 = std::any_of(strokes.begin(), strokes.end(), [](const DrawingProbe::Stroke& k) {
        return near(k.from.x, 103.5f) && near(k.from.y, 16) && near(k.to.y, 35);
    });
    EXPECT_TRUE(up20);
    const bool down = std::any_of(strokes.begin(), strokes.end(), [](const DrawingProbe::Stroke& k) {
        // The ordinary stem goes down on the left, at x 100 - 3.5, and ends at 15 - 20 = -5.
        return near(k.from.x, 96.5f) && near(k.to.y, -5);
    });
    EXPECT_TRUE(down);

    // Without the unison there is one stem only.
    probe->dc.clear();
    SymbolRecord third = note({23, 25}, 48, -1);
    draw_note(third.x, 4.5f, 100, third, 1, base);
    const auto one = probe->strokes();
    EXPECT_EQ(
        std::count_if(one.begin(), one.end(), [](const DrawingProbe::Stroke& k) { return near(k.from.x, 103.5f); }), 0);
}

TEST_F(StaffDraw, DotsOfAFlaggedNoteOnALineMoveOutsideItsFlag)
{
    // A dotted eighth on the second line (y 6), stem up.
    const auto dot_x = [&](bool alone, int kind_length) {
        probe->dc.clear();
        SymbolRecord s = note({20}, kind_length, 1);
        s.beam_start = 1;
        s.beam_end = alone ? 1 : 0;
        s.layout_d = 0;
        draw_note_head(s.x, 4.5f, 100, s, 0);
        const auto d = probe->discs();
        EXPECT_EQ(d.size(), static_cast<std::size_t>(s.dots));
        // Without this return a missing dot would make d[0] read past the end of an empty vector.
        if (d.empty())
            return 0.0f;
        EXPECT_TRUE(near(d[0].y, 9)) << "a dot on a line sits a space higher: " << d[0].y;
        return d[0].x;
    };
    // Length 36 is an eighth of 24 and its dot of 12. The flag pushes the dot 5 further right than
    // for the beamed note below.
    EXPECT_TRUE(near(dot_x(true, 36), 113));
    EXPECT_TRUE(near(dot_x(false, 36), 108));
    // Two dots, 3.5 apart.
    probe->dc.clear();
    // Length 42 is 24 + 12 + 6, two dots. Pitch 21 is at 9, between two lines, so the dots need no
    // lift.
    SymbolRecord two = note({21}, 42, 1);
    draw_note_head(two.x, 4.5f, 100, two, 0);
    const auto d = probe->discs();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_TRUE(near(d[1].x - d[0].x, 3.5f));
    EXPECT_TRUE(near(d[0].y, 9)) << "a dot in a space stays there";
    // Open and whole heads push the dots out by 1 and 2.
    probe->dc.clear();
    // Length 144 is a half note of 96 with a dot of 48; its open head moves the dot from 108 to
    // 109.
    SymbolRecord half = note({21}, 144, 1);
    draw_note_head(half.x, 4.5f, 100, half, 0);
    ASSERT_EQ(probe->discs().size(), 1u);
    EXPECT_TRUE(near(probe->discs()[0].x, 109));
}

TEST_F(StaffDraw, FlagsOnlyOutsideBeams)
{
    // A quarter is 48, and each halving adds a flag: 24, 12, 6 and 3 give one to four.
    SymbolRecord s = note({21}, 3, 1);   // a 64th
    ASSERT_EQ(s.flags, 4);
    float base = 0;
    draw_note(s.x, 4.5f, 100, s, 1, base);
    EXPECT_EQ(probe->count("FillPath"), 4) << "head, the two-flag shape and two extra flags";
    probe->dc.clear();
    // The fifth argument turns the flags off, as for a note inside a beam; the symbol itself is
    // unchanged.
    draw_note(s.x, 4.5f, 100, s, 0, base);
    EXPECT_EQ(probe->count("FillPath"), 1) << "a beamed note has its head only";
}

TEST_F(StaffDraw, LedgerLinesAndGchordBase)
{
    SymbolRecord s = note({30, 33}, 48, -1);   // b' and e'': ledger lines at 30, 36, 42
    std::strcpy(s.text, "G7");
    float base = 0;
    draw_note(s.x, 4.5f, 100, s, 1, base);
    std::vector<float> ledgers;
    // Ledger lines are told from other strokes by their width of 11, in either drawing direction;
    // the stem has no width.
    for (const auto& k : probe->strokes())
        if (near(k.to.x - k.from.x, 11) || near(k.from.x - k.to.x, 11))
            ledgers.push_back(k.from.y);
    // The heads are at 36 and 45, so lines are needed at 30 and 36 for the lower one and at 42 for
    // the upper. Each is drawn once, though both heads need the first two.
    EXPECT_EQ(ledgers, (std::vector<float>{30, 36, 42}));
    // The chord text must clear the top head, so its base rises from the default 38 to 53.
    EXPECT_FLOAT_EQ(base, 45 + 8);   // ymax + 8
    // Without a text the base stays at 38.
    s.text[0] = '\0';
    // base still holds 53 from the first call, so 38 shows that it is written anew.
    draw_note(s.x, 4.5f, 100, s, 1, base);
    EXPECT_FLOAT_EQ(base, 38);
}

TEST_F(StaffDraw, AccidentalSpreadsWithRoomButStaysWithoutLeftWidth)
{
    SymbolRecord s = note({21}, 48, 1);
    s.heads[0].accidental = ACC_SHARP;
    s.heads[0].shift = 8;
    s.left_width = 10;
    draw_note_head(s.x, 10, 100, s, 0);   // plenty of room: stretched by 1.2
    // The head is filled first and the accidental second, which is why index 1 is read. Its shift
    // of 8 becomes 8 * 1.2 = 9.6 to the left.
    ASSERT_EQ(probe->fills().size(), 2u);
    EXPECT_TRUE(near(probe->fills()[1].at.x, 100 - 9.6f));

    probe->dc.clear();
    // With no left width there is nothing to spread into, and the sign stands at its plain shift,
    // 100 - 8 = 92.
    s.left_width = 0;
    draw_note_head(s.x, 0, 100, s, 0);
    ASSERT_EQ(probe->fills().size(), 2u);
    EXPECT_TRUE(near(probe->fills()[1].at.x, 92));
}

TEST_F(StaffDraw, RestsByLengthAndTheirDots)
{
    float base = 0;
    SymbolRecord breve = rest(384, 12);
    draw_rest(breve.x, breve.y, breve, base);
    ASSERT_EQ(probe->fills().size(), 1u);
    EXPECT_TRUE(near(probe->fills()[0].high.y, 18)) << "a breve rest is drawn 6 higher";
    EXPECT_TRUE(near(probe->fills()[0].low.y, 12));
    // The base comes back through the argument and is also stored in the symbol.
    EXPECT_FLOAT_EQ(base, 38);
    EXPECT_FLOAT_EQ(breve.gchord_base, 38);

    probe->dc.clear();
    SymbolRecord whole = rest(192, 12);
    draw_rest(whole.x, whole.y, whole, base);
    ASSERT_EQ(probe->fills().size(), 1u);
    EXPECT_TRUE(near(probe->fills()[0].low.y, 15));

    // A dotted quarter rest on the middle line has its dot 3 higher, in a
    // space it stays at its height.
    const struct {
        float y, dot_y;
    } dotted_cases[] = {{12, 15}, {15, 15}, {18, 21}, {9, 9}};
    // Heights that are multiples of 6 are lines, so 12 and 18 move the dot up by 3 into the space;
    // 9 and 15 are spaces already.
    for (const auto& c : dotted_cases) {
        probe->dc.clear();
        SymbolRecord dotted = rest(72, c.y);
        draw_rest(dotted.x, dotted.y, dotted, base);
        const auto d = probe->discs();
        ASSERT_EQ(d.size(), 1u);
        EXPECT_TRUE(near(d[0].x, 106.5f));
        EXPECT_TRUE(near(d[0].y, c.dot_y)) << c.y;
    }

    probe->dc.clear();
    SymbolRecord hidden = rest(48, 12);
    hidden.hidden = 1;
    // Cleared so that the check below proves a hidden rest still gets its base although nothing is
    // drawn.
    hidden.gchord_base = 0;
    draw_rest(hidden.x, hidden.y, hidden, base);
    EXPECT_TRUE(probe->dc.calls().empty());
    EXPECT_FLOAT_EQ(hidden.gchord_base, 38);
}

TEST_F(StaffDraw, BarsByKind)
{
    lorv::ConsoleCapture console;
    // Returns the filled shapes and, in one number, strokes times 100 plus dots: 102 is one thin
    // line and two dots.
    const auto bar = [&](int kind) {
        probe->dc.clear();
        SymbolRecord s = symbol_template;
        s.type = BAR;
        s.value_a = kind;
        draw_bar(100, s);
        return std::make_pair(probe->count("FillPath"),
                              static_cast<int>(probe->strokes().size()) * 100 +
                                  static_cast<int>(probe->discs().size()));
    };
    EXPECT_EQ(bar(1), std::make_pair(0, 100));
    EXPECT_EQ(bar(2), std::make_pair(0, 200));
    EXPECT_EQ(bar(3), std::make_pair(1, 102));
    EXPECT_EQ(bar(4), std::make_pair(1, 102));
    // Kind 5 has exactly twice the marks of a one-sided repeat: two thick bars, two thin lines and
    // four dots.
    EXPECT_EQ(bar(5), std::make_pair(2, 204));
    EXPECT_EQ(bar(6), std::make_pair(1, 100));
    EXPECT_EQ(bar(7), std::make_pair(1, 100));
    // Kind 8 draws nothing and reports nothing, so it is a known kind and not an error like 12.
    EXPECT_EQ(bar(8), std::make_pair(0, 0));
    EXPECT_EQ(bar(9), std::make_pair(0, 500));
    EXPECT_TRUE(console.text().empty());
    EXPECT_EQ(bar(0), std::make_pair(0, 0)) << "an ending start alone has no line";
    EXPECT_TRUE(console.text().empty());
    EXPECT_EQ(bar(12), std::make_pair(0, 0));
    EXPECT_EQ(console.text(), ">>> dont know how to draw bar type 12\n");

    // The left repeat's dots stand 10 right of the bar.
    bar(3);
    ASSERT_EQ(probe->discs().size(), 2u);
    EXPECT_TRUE(near(probe->discs()[0].x, 110));
    EXPECT_TRUE(near(probe->discs()[0].y, 9));
}

TEST_F(StaffDraw, StaffEndMarkIsTwoBars)
{
    // Two bars 3 wide with a gap of 3, measured back from x: 191 to 194 and 197 to 200.
    draw_staff_end_mark(200, 0, 24);
    const auto fills = probe->fills();
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_TRUE(near(fills[0].low.x, 191) && near(fills[0].high.x, 194));
    EXPECT_TRUE(near(fills[1].low.x, 197) && near(fills[1].high.x, 200));
    EXPECT_TRUE(near(fills[1].high.y, 24));
}

TEST_F(StaffDraw, LinePassKeepsClefAndKeyAndDrawsNothingWhileMeasuring)
{
    SymbolRecord clef = symbol_template;
    clef.type = CLEF;
    clef.value_a = CLEF_BASS;
    clef.x = 10;
    SymbolRecord key = keysig(1, 3, 100, ACC_FLAT);
    key.x = 30;
    SymbolRecord n = note({14}, 48, 1, 60);   // y -12, below the staff
    std::strcpy(n.text, "C");
    line_symbols = {clef, key, n};

    measure_only = 1;
    // done starts at 1 so that the 0 expected later has to be written by the pass.
    float bottom = 0, done = 1;
    // Measuring skips the device but not the state: clef, key and chord base must come out as in a
    // drawing pass, because later layout reads them.
    draw_staff_symbols(20, 200, bottom, done);
    EXPECT_TRUE(probe->dc.calls().empty());
    EXPECT_EQ(voice_table[0].key.clef_type, CLEF_BASS);
    EXPECT_EQ(voice_table[0].key.signature, -3);
    EXPECT_FLOAT_EQ(line_symbols[2].gchord_base, 38);
    // The room asked for, 20 below the staff, is lower than the note needs, so it decides the
    // bottom.
    EXPECT_FLOAT_EQ(bottom, -20);
    EXPECT_FLOAT_EQ(done, 0);

    measure_only = 0;
    // The key is cleared so that the drawing pass has to set it again itself.
    voice_table[0].key = KeyRecord{};
    draw_staff_symbols(2, 200, bottom, done);
    EXPECT_EQ(voice_table[0].key.clef_type, CLEF_BASS);
    EXPECT_EQ(voice_table[0].key.signature, -3);
    // A low note lowers the bottom below the room asked for.
    EXPECT_FLOAT_EQ(bottom, -17);
    // The first stroke is a staff line over the full width of 200.
    EXPECT_EQ(probe->strokes().front().to.x - probe->strokes().front().from.x, 200);
}

TEST_F(StaffDraw, LinePassReportsUnknownSymbolsAndClefs)
{
    lorv::ConsoleCapture console;
    SymbolRecord odd = symbol_template;
    odd.type = 99;
    SymbolRecord clef = symbol_template;
    clef.type = CLEF;
    clef.value_a = 40;
    // The unknown symbol comes first, so the clef's message also shows that the pass goes on after
    // it.
    line_symbols = {odd, clef};
    float bottom = 0, done = 0;
    draw_staff_symbols(0, 100, bottom, done);
    EXPECT_NE(console.text().find(">>> cannot draw symbol type 99\n"), std::string::npos);
    EXPECT_NE(console.text().find("unknown clef type"), std::string::npos);
    // An unknown clef is still stored for the voice, just as a known one is.
    EXPECT_EQ(voice_table[0].key.clef_type, 40);
}

TEST_F(StaffDraw, ContinuousRangeKeepsWholeBeamGroups)
{
    // A row of eight notes 20 apart, the middle four in one beam group.
    output_mode = OutputMode::continuous;
    std::vector<SymbolRecord> row;
    for (int i = 0; i < 8; ++i) {
        SymbolRecord s = note({21}, 24, 1, 20.0f * i);
        // Notes 0, 1, 6 and 7 are groups of their own; note 2 opens the beam group and note 5
        // closes it.
        s.beam_start = i < 2 || i > 5 ? 1 : i == 2;
        s.beam_end = i < 2 || i > 5 ? 1 : i == 5;
        row.push_back(s);
    }
    row.push_back(symbol_template);
    row.back().type = STAFF_END;
    row.back().x = 160;
    laid_out_symbols[0] = row;
    // The row tables are filled by hand to match line_symbols, in place of a layout run.
    RowSymbolCount[0] = static_cast<int>(row.size());
    VoiceRowOrigins[0] = RowOrigin{};
    last_row = 0;
    line_symbols = row;
    // The device shows x 70 .. 90: notes 4 only, inside the group 2..5.
    probe->dc.set_clip_box(lorv::Rect{700, -1000, 900, 1000});
    set_draw_range(static_cast<int>(row.size()));
    // The range widens to the ends of the group, since a beam cannot be drawn from a part of its
    // notes.
    EXPECT_EQ(draw_first, 2);
    EXPECT_EQ(draw_last, 5);

    measure_only = 1;
    set_draw_range(static_cast<int>(row.size()));
    EXPECT_EQ(draw_first, 0) << "a measuring pass takes the whole line";
    EXPECT_EQ(draw_last, static_cast<int>(row.size()) - 1);
}

TEST_F(StaffDraw, SelectedBeamGroupIsDrawnWithoutItsBeams)
{
    // Four beamed eighths on the middle line, stems up.
    line_symbols.clear();
    for (int i = 0; i < 4; ++i) {
        SymbolRecord s = note({22}, 24, 1, 20.0f + 12.0f * i);
        // Only the outer notes carry a mark, which makes the four one beam group.
        s.beam_start = i == 0;
        s.beam_end = i == 3;
        s.stem_x = s.x + 3.5f;
        line_symbols.push_back(s);
    }
    // The pass writes into line_symbols, so the second drawing starts from this copy of the
    // untouched line.
    const std::vector<SymbolRecord> line = line_symbols;
    float bottom = 0, done = 0;
    draw_staff_symbols(0, 100, bottom, done);
    const int with_beam = probe->count("FillPath");

    {
        HookGuard hooks(score_view_hooks());
        // The selection covers the last note alone, yet the whole group must lose its beam,
        // because one shape serves all four.
        hooks->selection_covers = [](int voice, int index) { return voice == 0 && index == 3; };
        probe->dc.clear();
        line_symbols = line;
        draw_staff_symbols(0, 100, bottom, done);
    }
    EXPECT_EQ(probe->count("FillPath"), 4) << "the heads only: no beam and no flags";
    // The unselected line fills the same four heads and at least one beam on top, so the 4 above
    // is a real drop.
    EXPECT_GT(with_beam, 4);
}

}   // namespace
