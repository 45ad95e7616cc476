/*
 * Checks the jianpu drawing code by drawing notes, chords, keys and decorations and then reading
 * back what reached the recording context. Some tests call one drawing function directly. Others
 * put symbols on the line and run draw_line, which also updates line_symbols and voice_table.
 * Texts, discs and horizontal strokes are picked out of the recorded calls and compared in user
 * units with positions computed from the font size and current_format. The recording,
 * line_symbols, output_mode and measure_only are shared state, so a test that draws more than once
 * clears the recording before it reads the next result.
 */
#include "render/jianpu_draw.h"

#include <algorithm>
#include <cmath>

#include "jianpu_fixture.h"
#include "platform/console.h"

using JianpuDraw = JianpuTest;

namespace {

// Recorded coordinates are whole device points, a hundredth of a user unit each, so exact float
// comparison would fail on rounding alone. The tolerance allows just under two device points.
bool near(float a, float b) { return std::fabs(a - b) < 0.02f; }

}   // namespace

// Pitch counts scale steps, with seven to the octave and 16 as the "1" of octave 0. Below 16 the
// division has to round down: 15 is one step under and belongs to octave -1 as a "7", while -40 is
// 56 steps under, which is exactly octave -8 and digit 1.
TEST_F(JianpuDraw, DigitsAndOctaveDotsPerPitch)
{
    EXPECT_EQ(jianpu_digit(16), 1);
    EXPECT_EQ(jianpu_digit(22), 7);
    EXPECT_EQ(jianpu_digit(2), 1);
    EXPECT_EQ(jianpu_digit(-40), jianpu_digit(-40 + 7 * 10));
    EXPECT_EQ(jianpu_octave(16), 0);
    EXPECT_EQ(jianpu_octave(22), 0);
    EXPECT_EQ(jianpu_octave(23), 1);
    EXPECT_EQ(jianpu_octave(15), -1);
    EXPECT_EQ(jianpu_octave(-40), -8);

    struct Case {
        int pitch;
        const char* text;
        // Dots above start at the font size S and climb by 4, and dots below start at 0 and
        // descend by 4. Pitch 30 is two octaves up and gives S and S + 4; pitch 2 is two octaves
        // down and gives 0 and -4.
        std::vector<float> dot_heights;   // relative to the digit's baseline
    };
    // The this-> is needed: inside its own initializer the new variable already hides the
    // fixture's method of the same name.
    const float S = this->S();
    const Case cases[] = {
        {16, "1", {}}, {23, "1", {S}}, {30, "1", {S, S + 4}}, {9, "1", {0}},         {2, "1", {0, -4}},
        {22, "7", {}}, {15, "7", {0}}, {1000, "X", {}},       {16 - 7 * 9, "1", {}},   // beyond seven octaves: no dots
    };
    for (const Case& k : cases) {
        rec.clear();
        const SymbolRecord s = make_note({k.pitch}, 48);
        draw_jianpu_head(50, 0, 0, s, 0, 0);
        EXPECT_EQ(texts(), std::vector<std::string>{k.text}) << k.pitch;
        const auto d = discs();
        // ASSERT rather than EXPECT, because the loop below indexes dot_heights by the number of
        // discs found.
        ASSERT_EQ(d.size(), k.dot_heights.size()) << k.pitch;
        for (std::size_t i = 0; i < d.size(); ++i) {
            EXPECT_TRUE(near(d[i].first, 50)) << k.pitch;
            EXPECT_TRUE(near(d[i].second, k.dot_heights[i])) << k.pitch << " dot " << i << " at " << d[i].second;
        }
    }
    rec.clear();
    draw_jianpu_head(50, 0, 0, make_rest(48), 0, 0);
    EXPECT_EQ(texts(), std::vector<std::string>{"0"});
    EXPECT_TRUE(discs().empty());
}

// A quarter note is 48. Each halving adds an underline 2 * jpbeamspace below the one before, and
// each further quarter adds a dash, so 12 has lines at 0 and -2b and 192 has three dashes. 72 is a
// quarter and a half, shown by one rhythm dot.
TEST_F(JianpuDraw, UnderlinesAndDashesPerLength)
{
    const float H = S() / 2;
    const float b = current_format.jpbeamspace;
    struct Case {
        int length;
        std::vector<float> underline_heights;   // lowest first, each x - H/2 .. x + H/2
        std::vector<float> dash_starts;         // in cells H right of x, at height H
        int rhythm_dots;
    };
    const Case cases[] = {
        {48, {}, {}, 0},
        {24, {0}, {}, 0},
        {12, {-2 * b, 0}, {}, 0},
        {6, {-4 * b, -2 * b, 0}, {}, 0},
        {3, {-6 * b, -4 * b, -2 * b, 0}, {}, 0},
        {96, {}, {1.5f}, 0},
        {144, {}, {1.5f, 3.5f}, 0},   // the dot is shown by the dash
        {192, {}, {1.5f, 3.5f, 5.5f}, 0},
        {72, {}, {}, 1},
        {384, {}, {1.5f, 3.5f, 5.5f, 7.5f, 9.5f, 11.5f, 13.5f}, 0},
    };
    for (const Case& k : cases) {
        rec.clear();
        draw_jianpu_head(100, 0, 0, make_note({16}, k.length), 0, 0);
        std::vector<float> lines;
        std::vector<float> dashes;
        // Every horizontal stroke must be an underline or a dash; anything else fails the test, so
        // an extra line can't pass unnoticed.
        for (const Stroke& s : horizontal_strokes()) {
            if (near(s.x1, 100 - H / 2) && near(s.x2, 100 + H / 2))
                lines.push_back(s.y);
            else if (near(s.y, H) && near(s.x2 - s.x1, H))
                dashes.push_back((s.x1 - 100) / H);
            else
                ADD_FAILURE() << "stray stroke at length " << k.length << ": " << s.x1 << ".." << s.x2 << " y " << s.y;
        }
        // Sorting makes the comparison independent of the order in which the strokes were drawn.
        std::sort(lines.begin(), lines.end());
        std::sort(dashes.begin(), dashes.end());
        ASSERT_EQ(lines.size(), k.underline_heights.size()) << k.length;
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(near(lines[i], k.underline_heights[i])) << k.length;
        ASSERT_EQ(dashes.size(), k.dash_starts.size()) << k.length;
        for (std::size_t i = 0; i < dashes.size(); ++i)
            EXPECT_TRUE(near(dashes[i], k.dash_starts[i])) << k.length;
        // Pitch 16 has no octave dots, so the discs counted here can only be rhythm dots.
        EXPECT_EQ(static_cast<int>(discs().size()), k.rhythm_dots) << k.length;
    }
    // Lengths outside the table still get a class: both 2 and 5000 end up with seven dashes, as
    // many as 384 has.
    EXPECT_EQ(jianpu_underline_count(jianpu_length_class(2)), 0);
    EXPECT_EQ(jianpu_dash_count(jianpu_length_class(2)), 7);
    EXPECT_EQ(jianpu_dash_count(jianpu_length_class(5000)), 7);
}

// 36 is an eighth of 24 plus its half. The eighth's single underline must appear once more, H wide
// and centred on the rhythm dot, at the same height 0.
TEST_F(JianpuDraw, DottedEighthRepeatsItsUnderlineUnderTheDot)
{
    const float H = S() / 2;
    draw_jianpu_head(100, 0, 0, make_note({16}, 36), 0, 0);
    const auto d = discs();
    ASSERT_EQ(d.size(), 1u);
    const float xd = 100 + current_format.jprhythmdotxshift * H;
    EXPECT_TRUE(near(d[0].first, xd));
    EXPECT_TRUE(near(d[0].second, current_format.jprhythmdotyshift * S()));
    int under_dot = 0;
    for (const Stroke& s : horizontal_strokes())
        if (near(s.x1, xd - H / 2) && near(s.x2, xd + H / 2) && near(s.y, 0))
            ++under_dot;
    EXPECT_EQ(under_dot, 1);
}

// Pitch 9 is one octave down and length 12 has two underlines. The octave dot therefore leaves the
// height 0 it has under a quarter note and moves down past the second underline, which lies at -2
// * jpbeamspace.
TEST_F(JianpuDraw, LowOctaveDotsGoBelowTheUnderlines)
{
    const FormatParams& f = current_format;
    draw_jianpu_head(100, 0, 0, make_note({9}, 12), 0, 0);
    const auto d = discs();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_TRUE(near(d[0].second, -f.jpbeamnotespace - 2 * f.jpbeamspace - f.jplowoctavebeamspace));
}

// With two heads the scale is 0.75 and one level is 4S/3, so the upper digit's baseline lands at
// S. Its two octave dots are scaled as well: the first stands at 1.75 S, and the second is 3 units
// higher, not 4.
TEST_F(JianpuDraw, ChordsStackUpwardsAtTheirScale)
{
    const float S = this->S();
    // Lowest head first as the layout leaves an up-stem chord: highest first.
    SymbolRecord chord = make_note({30, 16}, 48);
    float base = 0;
    EXPECT_EQ(draw_jianpu_note(100, 0, 0, chord, 1, base), 1);
    EXPECT_FLOAT_EQ(base, 2 * S);
    // The high head stands on level 1 at scale 0.75; its dots go with it.
    auto d = discs();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_TRUE(near(d[0].second, (S + 4 * S / 3) * 0.75f)) << d[0].second;
    EXPECT_TRUE(near(d[1].second, (S + 4 * S / 3 + 4) * 0.75f)) << d[1].second;
    EXPECT_FLOAT_EQ(graphics.scale_y, 1) << "the chord scale is undone";

    SymbolRecord four = make_note({16, 18, 20, 22}, 48);
    draw_jianpu_note(100, 0, 0, four, 1, base);
    EXPECT_FLOAT_EQ(base, 2 * S);
    EXPECT_FLOAT_EQ(jianpu_chord_scale(4), 0.5f);

    // In continuous mode chords keep scale 1, so four heads reach 4 * S instead of the 2 * S they
    // take at scale 0.5.
    output_mode = OutputMode::continuous;
    rec.clear();
    draw_jianpu_note(100, 0, 0, four, 1, base);
    EXPECT_FLOAT_EQ(base, 4 * S);
    EXPECT_FLOAT_EQ(jianpu_chord_scale(4), 1);
    rec.clear();
    draw_jianpu_note(100, 0, 0, chord, 1, base);
    d = discs();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_TRUE(near(d[0].second, S + 4 * S / 3));
}

TEST_F(JianpuDraw, ChordTextLinesStandOnTheGchordBase)
{
    SymbolRecord n = make_note({16}, 48);
    // The text holds a backslash followed by the letter n, not a newline character; drawing splits
    // the lines at that pair.
    std::strcpy(n.text, "C\\nAm");
    put(n, 40);
    draw_line();
    const float base = S() + current_format.gchordspace;
    // put() stores a copy, so the base that drawing computes is found in line_symbols and not in
    // n.
    EXPECT_FLOAT_EQ(line_symbols[0].gchord_base, base);
    const auto out = rec.calls_named("TextOut");
    int y_c = 0, y_am = 0;
    bool seen_c = false, seen_am = false;
    for (const auto& c : out) {
        if (c.text == "C") {
            y_c = c.args[1];
            seen_c = true;
        } else if (c.text == "Am") {
            y_am = c.args[1];
            seen_am = true;
        }
    }
    ASSERT_TRUE(seen_c && seen_am);
    // With no y flip a larger y is higher, so the first line "C" must stand one font size above
    // "Am".
    EXPECT_NEAR((y_c - y_am) / 100.0f, current_format.gchordfont.size, 0.02f);
}

TEST_F(JianpuDraw, ChordTextSplitsAfterASignByte)
{
    // 0x81 is a sharp sign standing alone: it does not swallow the backslash after it.
    SymbolRecord n = make_note({16}, 48);
    // The backslash ends the hex escape, so the byte is 0x81 alone, followed by the backslash and
    // n that separate the lines.
    std::strcpy(n.text, "F\x81\\nC");
    put(n, 40);
    draw_line();
    const auto out = rec.calls_named("TextOut");
    int y_f = 0, y_c = 0;
    bool seen_f = false, seen_c = false;
    for (const auto& c : out) {
        EXPECT_EQ(c.text.find('\\'), std::string::npos) << c.text;
        // The sign byte must not reach the text output, either alone or attached to the "F".
        EXPECT_EQ(c.text.find('\x81'), std::string::npos) << c.text;
        if (c.text == "F") {
            y_f = c.args[1];
            seen_f = true;
        } else if (c.text == "C") {
            y_c = c.args[1];
            seen_c = true;
        }
    }
    ASSERT_TRUE(seen_f && seen_c);
    EXPECT_NEAR((y_f - y_c) / 100.0f, current_format.gchordfont.size, 0.02f);
}

// Two key signatures follow each other with no note after them. Root 2 is C and root 6 is G, so
// just one "1=" with "G" may appear.
TEST_F(JianpuDraw, KeyChangeDrawsOnlyTheLastSignatureEvenAtTheLineEnd)
{
    SymbolRecord naturals = symbol_template;
    naturals.type = KEYSIG;
    naturals.key_root = 2;
    SymbolRecord g = naturals;
    g.key_root = 6;
    put(make_note({16}, 48), 10);
    put(naturals, 30);
    put(g, 40);
    // A non-zero start value makes the 0 expected below proof that drawing the line updated the
    // voice's key.
    voice_table[0].key.signature = 3;
    draw_line();
    std::vector<std::string> t = texts();
    EXPECT_EQ(std::count(t.begin(), t.end(), "1="), 1);
    EXPECT_EQ(std::count(t.begin(), t.end(), "G"), 1);
    EXPECT_EQ(std::count(t.begin(), t.end(), "C"), 0);
    EXPECT_EQ(voice_table[0].key.signature, 0);

    // A tonic outside A..G reads as C; a flat tonic gets its sign.
    rec.clear();
    // put() appends, so without this the earlier note and keys would be drawn again along with the
    // new one.
    line_symbols.clear();
    SymbolRecord odd = naturals;
    odd.key_root = 9;
    odd.key_root_acc = ACC_FLAT;
    put(odd, 10);
    draw_line();
    t = texts();
    EXPECT_EQ(t, (std::vector<std::string>{"1=", "C"}));
    // The flat is drawn as a filled path, which is why it is missing from the texts.
    EXPECT_FALSE(rec.calls_named("FillPath").empty());
}

TEST_F(JianpuDraw, KeyWidthIsInUnitsOfTheFontSize)
{
    SymbolRecord key = symbol_template;
    key.type = KEYSIG;
    ps_setfont(12, "x");
    float w = 0;
    measure_only = 1;
    EXPECT_EQ(draw_jianpu_key(0, 0, key, w), 0);
    // 20 user units at font size 12 come back as about 1.67. Measuring fills in w but draws no
    // text.
    EXPECT_FLOAT_EQ(w, (12.0f + 2 + 6) / 12);
    EXPECT_TRUE(texts().empty());
}

TEST_F(JianpuDraw, UnknownClefAndSymbolTypesAreReported)
{
    // The capture has to exist before draw_line runs, or the messages would not be caught.
    lorv::ConsoleCapture capture;
    SymbolRecord clef = symbol_template;
    clef.type = CLEF;
    clef.value_a = CLEF_TENOR;
    SymbolRecord odd = symbol_template;
    odd.type = 31;
    put(clef, 0);
    put(odd, 10);
    draw_line();
    EXPECT_NE(capture.text().find("unknown clef type"), std::string::npos);
    EXPECT_NE(capture.text().find(">>> cannot draw symbol type 31\n"), std::string::npos);
    // A clef that is reported as unknown is still stored in the voice's key.
    EXPECT_EQ(voice_table[0].key.clef_type, CLEF_TENOR);
}

TEST_F(JianpuDraw, BeamGroupJoinsItsUnderlines)
{
    for (int i = 0; i < 4; ++i) {
        SymbolRecord n = make_note({16}, i < 2 ? 24 : 12);
        // make_note marks each note as both start and end of a beam, so the marks are overwritten
        // to make one group of two eighths and two sixteenths.
        n.beam_start = i == 0;
        n.beam_end = i == 3;
        n.stem = 1;
        put(n, 20 + 20.0f * i);
    }
    draw_line();
    // The main line from the first stem to the last; the second level over
    // the two sixteenths only.
    bool main_line = false, second = false;
    for (const Stroke& s : horizontal_strokes()) {
        if (near(s.y, 0) && near(s.x1, line_symbols[0].stem_x) && near(s.x2, line_symbols[3].stem_x))
            main_line = true;
        if (near(s.y, -2 * current_format.jpbeamspace) && near(s.x1, line_symbols[2].stem_x) &&
            near(s.x2, line_symbols[3].stem_x))
            second = true;
    }
    EXPECT_TRUE(main_line);
    EXPECT_TRUE(second);
}

// Clearing a beam means setting both marks to 1, so that each note or rest stands alone. The marks
// are zeroed first to make that visible. A range with its start after its end changes nothing, and
// an end past the last symbol stops at the last symbol.
TEST_F(JianpuDraw, ClearBeamsInRange)
{
    std::vector<SymbolRecord> v{make_note({16}, 24), make_bar(), make_rest(24), make_note({16}, 24)};
    for (SymbolRecord& s : v)
        s.beam_start = s.beam_end = 0;
    clear_beams_in_range(5, 3, v);
    for (const SymbolRecord& s : v)
        EXPECT_EQ(s.beam_start + s.beam_end, 0);
    clear_beams_in_range(1, 7, v);
    EXPECT_EQ(v[0].beam_start, 0);
    EXPECT_EQ(v[1].beam_start, 0) << "bars keep their marks";
    EXPECT_EQ(v[2].beam_start, 1);
    EXPECT_EQ(v[2].beam_end, 1);
    EXPECT_EQ(v[3].beam_end, 1);
}

// Each decoration starts from the top left by the one before. Code 2 adds 3 and drops the
// fraction, so a floor of 20.5 would give 23 and then 26. Code 5 puts its disc 5.5 above the
// current top and raises the top by 16. An unknown code leaves the top where it was.
TEST_F(JianpuDraw, DecorationsStackAboveTheDigits)
{
    const float S = this->S();
    const float floor = S + 2 * current_format.jpoctavedotspace;
    struct Case {
        std::vector<int> codes;
        std::vector<float> disc_heights;   // staccato dots, fermata dots
        float top;
    };
    const Case cases[] = {
        {{2}, {std::trunc(floor + 3)}, std::trunc(floor + 3)},
        {{2, 2}, {std::trunc(floor + 3), std::trunc(std::trunc(floor + 3) + 3)}, std::trunc(std::trunc(floor + 3) + 3)},
        {{5}, {floor + 4 + 1.5f}, floor + 4 + 12},
        {{2, 5}, {std::trunc(floor + 3), std::trunc(floor + 3) + 4 + 1.5f}, std::trunc(floor + 3) + 4 + 12},
        {{4}, {}, std::max(28.0f, floor + 3) + 2},
        {{300}, {}, floor},   // a user decoration that does not exist
    };
    output_mode = OutputMode::continuous;
    for (const Case& k : cases) {
        rec.clear();
        SymbolRecord n = make_note({16}, 48);
        n.decorations.codes = k.codes;
        // codes, texts and count describe the same list, so all three are set together.
        n.decorations.texts.assign(k.codes.size(), "");
        n.decorations.count = static_cast<int>(k.codes.size());
        float top = 0;
        EXPECT_EQ(draw_decorations_above(50, n, top), 1);
        EXPECT_FLOAT_EQ(top, k.top) << k.codes[0];
        const auto d = discs();
        ASSERT_EQ(d.size(), k.disc_heights.size()) << k.codes[0];
        for (std::size_t i = 0; i < d.size(); ++i)
            EXPECT_TRUE(near(d[i].second, k.disc_heights[i])) << k.codes[0] << ": " << d[i].second;
    }
    // A high note starts the stack above its octave dots.
    SymbolRecord high = make_note({30}, 48);
    float top = 0;
    draw_decorations_above(50, high, top);
    // Two octave dots double the space reserved above the digit, compared with the floor used for
    // pitch 16.
    EXPECT_FLOAT_EQ(top, S + 2 * 2 * current_format.jpoctavedotspace);
}

TEST_F(JianpuDraw, ParenthesesAndTextDecorations)
{
    SymbolRecord n = make_note({16}, 48);
    n.left_width = n.right_width = 15;
    n.decorations.codes = {13, 14, 500};
    // The first three characters, "@dr", are not drawn; only "rit." is expected as output.
    n.decorations.texts = {"", "", "@drrit."};
    n.decorations.count = 3;
    float top = 0;
    output_mode = OutputMode::paged;
    draw_decorations_above(50, n, top);
    EXPECT_EQ(texts(), (std::vector<std::string>{"(", ")"})) << "text decorations only on the screen";
    rec.clear();
    output_mode = OutputMode::continuous;
    draw_decorations_above(50, n, top);
    EXPECT_EQ(texts(), (std::vector<std::string>{"(", ")", "rit."}));
    // Set last, since it suppresses the texts that the earlier checks rely on.
    measure_only = 1;
    rec.clear();
    draw_decorations_above(50, n, top);
    EXPECT_TRUE(texts().empty());
}

// draw_jianpu_note returns the base for the chord text and draw_decorations_above the top of the
// stack. The two must agree for a decorated note, or the chord text would overlap the decoration
// or float above it.
TEST_F(JianpuDraw, ChordTextClearsADecorationAboveTheNote)
{
    SymbolRecord plain = make_note({16}, 48);
    SymbolRecord held = plain;
    held.decorations.codes = {5};
    held.decorations.texts = {""};
    held.decorations.count = 1;
    float base = 0;
    draw_jianpu_note(50, 0, 0, plain, 1, base);
    EXPECT_FLOAT_EQ(base, S());
    draw_jianpu_note(50, 0, 0, held, 1, base);
    float top = 0;
    draw_decorations_above(50, held, top);
    EXPECT_FLOAT_EQ(base, top);
}
