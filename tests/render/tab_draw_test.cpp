// Tablature drawing on the recording device: what each style shows, frets,
// chord strokes, strum marks, bars, chord names and finger texts, ties,
// slurs, tuplets, and the small figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "notation/engine_setup.h"
#include "notation/format.h"
#include "notation/score.h"
#include "notation/tab_parser.h"
#include "platform/console.h"
#include "render/output.h"
#include "render/staff_draw.h"
#include "render/tab_curves.h"
#include "render/tab_draw.h"
#include "render/ties_slurs.h"
#include "tab_fixture.h"

namespace {

// Builds a tablature line symbol by symbol, draws it on a recording device and checks the recorded
// strokes, fills and texts. A test fills line_symbols through add, note or bar, then calls
// draw_line for the whole line or one drawing function for a single figure, and reads the result
// through texts, text_top, vertical_strokes_at and the probe. Recordings pile up until
// probe.dc.clear(), so a test that looks at a second drawing clears first. Heights are in user
// units with the bottom line at 0, and in standardtab string n lies at (6 - n) s.
class TabDraw : public TabLineTest {
protected:
    void SetUp() override
    {
        // The base goes first: it allocates the voice table and sets the standard format that the
        // lines below and the tests then adjust.
        TabLineTest::SetUp();
        VoiceRecord& v = voice_table[0];
        v.show_gchords = 1;
        v.show_fingers = 1;
        v.selected = 1;
        table_metrics = 0;
        ending_count = 0;
        // The diapason warning is given once and then held back by this flag, so it is reset for a
        // test that expects the message.
        diapason_warned = 0;
        console.clear();
    }
    void TearDown() override
    {
        // A test's diagram callback may hold references to that test's local variables, so it must
        // not outlive the test.
        set_tab_chord_diagram(nullptr);
        first_selected_voice = -1;
        TabLineTest::TearDown();
    }

    // Takes effect at the next drawing call, so one line of symbols can be drawn in several styles
    // in turn.
    void style(int clef) { voice_table[0].key.clef_type = clef; }

    // Fields not set here keep the values of symbol_template. The result refers to the element
    // inside line_symbols, so the tests finish with it before they append the next symbol.
    SymbolRecord& add(int type, float x)
    {
        SymbolRecord sym = symbol_template;
        sym.type = type;
        sym.x = x;
        sym.right_width = 10;
        line_symbols.push_back(sym);
        return line_symbols.back();
    }
    // A note or chord: (string, fret) pairs; beam marks of a note alone.
    SymbolRecord& note(float x, int length, std::vector<std::pair<int, int>> heads)
    {
        SymbolRecord& n = add(NOTE, x);
        n.voice = 0;
        n.length = length;
        // Start and end on the same note make a beam group of one. A test that wants a beam clears
        // the end on the first note and the start on the next.
        n.beam_start = n.beam_end = 1;
        for (auto [string, fret] : heads) {
            NoteHead h;
            // In tablature the pitch field holds the string number and the accidental field the
            // fret code.
            h.pitch = string;
            h.length = length;
            // The character 'x' given as the fret stands for a muted string; other values are
            // added to fret_code_base, so fret 3 becomes fret_code_base + 3.
            h.accidental = fret == 'x' ? fret_code_muted : fret_code_base + fret;
            n.heads.push_back(h);
        }
        n.head_count = static_cast<int>(n.heads.size());
        identify_note_head(n, 0);
        return n;
    }
    SymbolRecord& bar(float x, int kind)
    {
        SymbolRecord& b = add(BAR, x);
        b.value_a = kind;
        return b;
    }

    // The result for bottom goes into the member, where the test can read it afterwards. It
    // includes below: an empty line drawn with 10 gives -s - stem - 10. The value returned in done
    // is not used.
    void draw_line(float below = 0)
    {
        float done = 0;
        draw_tab_symbols(below, 400, bottom, done);
    }

    // The texts come in the order they were drawn, and several tests compare that order too.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const lorv::RecordedCall& c : probe.dc.calls_named("TextOut"))
            out.push_back(c.text);
        return out;
    }
    bool has_text(const std::string& t) const
    {
        const std::vector<std::string> all = texts();
        return std::find(all.begin(), all.end(), t) != all.end();
    }
    // The device row of the text's cell top, turned into user units.
    float text_top(const std::string& t) const
    {
        for (const lorv::RecordedCall& c : probe.dc.calls_named("TextOut"))
            if (c.text == t)
                return DrawingProbe::user(c.args[0], c.args[1]).y;
        // A text that was not drawn gets a height far below the page, so a check for nearness to a
        // real height fails instead of passing by chance.
        return -1e9f;
    }
    bool any_digit_text() const
    {
        // Looks at the first character only, which is enough to catch a fret such as 12.
        for (const std::string& t : texts())
            if (!t.empty() && t[0] >= '0' && t[0] <= '9')
                return true;
        return false;
    }
    std::vector<DrawingProbe::Stroke> vertical_strokes_at(float x) const
    {
        std::vector<DrawingProbe::Stroke> out;
        // Both ends must lie at x and differ in height, so a horizontal stroke that merely starts
        // there is left out.
        for (const DrawingProbe::Stroke& st : probe.strokes())
            if (near(st.from.x, x) && near(st.to.x, x) && !near(st.from.y, st.to.y))
                out.push_back(st);
        return out;
    }
    bool reported(const std::string& t) const { return console.text().find(t) != std::string::npos; }

    lorv::ConsoleCapture console;
    float bottom = 0;
};

TEST_F(TabDraw, StringToLineMapPerStyle)
{
    struct Style {
        int clef;
        int line_of_1;
        int line_of_6;
    };
    const Style styles[] = {
        {50, 1, 6}, {51, 1, 6}, {52, 6, 1}, {53, 6, 1}, {54, 2, 7}, {55, 3, 8}, {56, 2, 7},
        {57, 3, 8}, {58, 6, 1}, {59, 6, 1}, {60, 1, 6}, {61, 1, 6}, {62, 1, 6}, {63, 1, 6},
    };
    for (const Style& st : styles) {
        style(st.clef);
        EXPECT_EQ(tab_string_line(1), st.line_of_1) << st.clef;
        EXPECT_EQ(tab_string_line(6), st.line_of_6) << st.clef;
        EXPECT_EQ(tab_string_line(3) - tab_string_line(2), tab_string_line(2) - tab_string_line(1)) << st.clef;
    }
    style(TAB_FRENCH);
    EXPECT_EQ(tab_text_offset(), 0);
    style(TAB_GUITAR);
    EXPECT_EQ(tab_text_offset(), s / 4);
}

TEST_F(TabDraw, HeadFunctions)
{
    // The heads are out of string order on purpose: the functions must search by string number and
    // not rely on the first or last head.
    const SymbolRecord chord = note(100, 48, {{5, 0}, {1, 3}, {2, 1}});
    EXPECT_EQ(highest_string(chord), 5);
    EXPECT_EQ(lowest_string(chord), 1);
    // The result is the index into heads, here 2 for the third head, and -1 when the string is not
    // played.
    EXPECT_EQ(head_on_string(chord, 2), 2);
    EXPECT_EQ(head_on_string(chord, 3), -1);
    EXPECT_EQ(next_string_up(chord, 1), 2);
    EXPECT_EQ(next_string_up(chord, 2), 5);
    // Zero means that no head lies on a higher string number.
    EXPECT_EQ(next_string_up(chord, 5), 0);
    const SymbolRecord& rest = add(REST, 10);
    // Without heads the results are 0 and 7, just outside strings 1 to 6, so the highest string is
    // below the lowest one.
    EXPECT_EQ(highest_string(rest), 0);
    EXPECT_EQ(lowest_string(rest), 7);
    SymbolRecord strummed = chord;
    EXPECT_EQ(has_strum_mark(strummed), 0);
    // The strum mark is second, behind another decoration, so looking at the first code alone
    // would miss it.
    strummed.decorations.codes = {2, TAB_STRUM_CONTINUE};
    strummed.decorations.texts = {"", ""};
    strummed.decorations.count = 2;
    EXPECT_EQ(has_strum_mark(strummed), 1);
}

TEST_F(TabDraw, FretNumbersAndTheMutedCross)
{
    draw_fret_text(100, 3, fret_code_base + 5);
    draw_fret_text(100, 1, fret_code_muted);
    draw_fret_text(100, 6, fret_code_base + 12);
    EXPECT_EQ(texts(), (std::vector<std::string>{"5", "\xA1\xC1", "12"}));
    // Centred on the string's line: string 1 on top, string 6 on the bottom line.
    const float size = current_format.tabfont.size;
    // A text is placed by its baseline but recorded by the top of its cell. The difference depends
    // on the device font, so it is taken from the "5" on string 3, at 3 s, and the other two texts
    // must agree with it.
    const float cell = text_top("5") - (3 * s - size / 2);   // the cell's height
    EXPECT_GT(cell, 0);
    EXPECT_NEAR(text_top("\xA1\xC1"), 5 * s - size / 2 + cell, 0.21f);
    EXPECT_NEAR(text_top("12"), -size / 2 + cell, 0.21f);
}

TEST_F(TabDraw, DurationDashesOfLongNotes)
{
    // space 60: (60 - s) / n apart.
    struct Case {
        int length;
        int dashes;
    };
    for (const Case c : {Case{96, 1}, Case{144, 2}, Case{192, 3}, Case{48, 0}}) {
        probe.dc.clear();
        const SymbolRecord n = note(100, c.length, {{2, 1}});
        draw_standardtab_note(100, 60, 40, n, false);
        std::vector<float> xs;
        // Duration dashes are told from other strokes by their height, halfway between the outer
        // lines, and their width of 5.
        for (const DrawingProbe::Stroke& st : probe.strokes())
            if (near(st.from.y, 2.5f * s) && near(st.to.x - st.from.x, 5))
                xs.push_back(st.from.x);
        ASSERT_EQ(static_cast<int>(xs.size()), c.dashes) << c.length;
        // The number n is the length in quarters of 48. With s = 9, length 144 gives n = 3 and a
        // step of 51 / 3 = 17, so the two dashes start at 117 and 134.
        const float step = (60 - s) / static_cast<float>(c.length / 48);
        for (int i = 0; i < c.dashes; ++i)
            EXPECT_NEAR(xs[i], 100 + (i + 1) * step, 0.21f) << c.length;
    }
    // The loop clears the recording before each case, so this looks at the last one, length 48:
    // the call drew no fret text for its head.
    EXPECT_TRUE(texts().empty());
}

TEST_F(TabDraw, ChordStrokesThroughSkippedStringsAndTheStem)
{
    // Strings 1 and 2 are neighbours and need no stroke between them; 2 and 5 skip two strings,
    // which leaves one stroke from 3.5 s down to 1.5 s.
    const SymbolRecord chord = note(100, 48, {{1, 0}, {2, 1}, {5, 3}});
    draw_chord_gap_lines(100, chord);
    std::vector<DrawingProbe::Stroke> gaps = vertical_strokes_at(100);
    ASSERT_EQ(gaps.size(), 1u);
    EXPECT_NEAR(gaps[0].from.y, 3.5f * s, 0.21f);   // between strings 2 and 3
    EXPECT_NEAR(gaps[0].to.y, 1.5f * s, 0.21f);     // between strings 4 and 5

    probe.dc.clear();
    draw_chord_gap_lines(100, note(100, 48, {{1, 0}, {2, 1}, {3, 0}}));
    EXPECT_TRUE(vertical_strokes_at(100).empty());

    probe.dc.clear();
    draw_chord_stem(100, chord);
    draw_chord_stem(200, note(200, 48, {{6, 3}, {1, 0}}));
    ASSERT_EQ(vertical_strokes_at(100).size(), 1u);
    // This stem starts 0.2 s under the bottom line. With a head on string 6 it starts half a text
    // size down instead, so that it does not run through the number standing on that line.
    EXPECT_NEAR(vertical_strokes_at(100)[0].from.y, (4.8f - 5) * s, 0.21f);
    EXPECT_NEAR(vertical_strokes_at(100)[0].to.y, -s, 0.21f);
    ASSERT_EQ(vertical_strokes_at(200).size(), 1u);
    EXPECT_NEAR(vertical_strokes_at(200)[0].from.y, -current_format.tabfont.size / 2, 0.21f);
}

TEST_F(TabDraw, OnlyStandardtabShowsFretsAndRhythm)
{
    add(KEYSIG, 10).value_a = 1;
    note(60, 24, {{2, 3}}).heads[0].tie = TIE_PLAIN;
    note(100, 24, {{2, 3}}).heads[0].tied_from = 1;
    bar(140, BAR_SINGLE);
    // note marks each note as a group of its own; clearing the inner marks joins the two eighths.
    // Index 0 is the key signature, so the notes are 1 and 2.
    line_symbols[1].beam_end = 0;
    line_symbols[2].beam_start = 0;

    style(TAB_GUITAR);
    draw_line();
    EXPECT_FALSE(any_digit_text());
    EXPECT_TRUE(has_text("T") && has_text("A") && has_text("B"));
    ASSERT_EQ(vertical_strokes_at(140).size(), 1u);   // the bar, the tablature's height
    EXPECT_NEAR(vertical_strokes_at(140)[0].to.y - vertical_strokes_at(140)[0].from.y, 5 * s, 0.21f);
    EXPECT_EQ(probe.fills().size(), 1u);            // the tie
    EXPECT_TRUE(vertical_strokes_at(60).empty());   // no stems

    probe.dc.clear();
    style(TAB_STANDARD);
    draw_line();
    EXPECT_TRUE(has_text("3"));
    EXPECT_FALSE(vertical_strokes_at(60).empty());
    // Stems, the tie and one beam from the first note to the second.
    bool beam = false;
    // The tie is a fill between the same two notes, but it lies above the bottom line; a top below
    // 0 picks out the beam.
    for (const DrawingProbe::Fill& f : probe.fills())
        beam = beam || (near(f.low.x, 60) && near(f.high.x, 100) && f.high.y < 0);
    EXPECT_TRUE(beam);
}

TEST_F(TabDraw, BarKinds)
{
    const float h = 5 * s;
    bar(100, BAR_LEFT_REPEAT);
    draw_tab_bar(100, line_symbols.back());
    const std::vector<DrawingProbe::Point> dots = probe.discs();
    ASSERT_EQ(dots.size(), 2u);
    // The dots stand 10 to the right of the bar's x, at three and seven tenths of the height
    // between the outer lines.
    EXPECT_NEAR(dots[0].x, 110, 0.21f);
    EXPECT_NEAR(dots[0].y, 0.3f * h, 0.21f);
    EXPECT_NEAR(dots[1].y, 0.7f * h, 0.21f);

    probe.dc.clear();
    bar(200, BAR_BRACKET_REPEAT);
    draw_tab_bar(200, line_symbols.back());
    // The message carries the numeric value of BAR_BRACKET_REPEAT, so renumbering the bar kinds
    // changes the expected text. The bar is reported and nothing is drawn for it.
    EXPECT_TRUE(reported(">>> dont know how to draw bar type 9\n")) << console.text();
    EXPECT_TRUE(probe.dc.calls_named("LineTo").empty());
    EXPECT_TRUE(probe.fills().empty());
    console.clear();
    bar(300, BAR_NONE);
    draw_tab_bar(300, line_symbols.back());
    // BAR_NONE is a known kind and must pass without a message, unlike the bracket repeat above.
    EXPECT_EQ(console.text(), "");
}

TEST_F(TabDraw, ChordNamesAsDiagramsOrTexts)
{
    std::vector<std::pair<std::string, float>> drawn;
    // The callback answers whether it drew the name; on false the name is written as text. This
    // one knows only "C" and notes the height it was given.
    set_tab_chord_diagram([&drawn](const char* name, float x, float base) {
        if (std::string(name) != "C")
            return false;
        drawn.push_back({name, base});
        (void)x;
        return true;
    });
    auto named = [this](float x, const char* text, int kind) {
        SymbolRecord& n = note(x, 48, {{2, 1}});
        std::snprintf(n.text, sizeof n.text, "%s", text);
        n.text_kind = kind;
    };
    // Three cases: a known name becomes a diagram, an unknown one falls back to text, and with
    // kind 1 "C" stays a text though the callback would accept it. Hence one entry in drawn.
    named(50, "C", 2);
    // The text holds a backslash and an n, not a real line break; the drawing code splits the name
    // there.
    named(100, "Zz\\nYy", 2);
    named(150, "C", 1);
    draw_line();
    const float base = 5 * s + current_format.gchordspace;
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].second, base);
    // Unknown and "*" names are texts; the first line is the lowest.
    EXPECT_TRUE(has_text("C"));
    EXPECT_LT(text_top("Zz"), text_top("Yy"));
    EXPECT_NEAR(text_top("Yy") - text_top("Zz"), current_format.gchordfont.size, 0.21f);
    // The base height is stored in the symbol even when the name ends up as text.
    EXPECT_EQ(line_symbols[1].gchord_base, base);

    // Other styles show no chord names at all.
    drawn.clear();
    probe.dc.clear();
    style(TAB_FRENCH);
    draw_line();
    EXPECT_TRUE(drawn.empty());
    EXPECT_FALSE(has_text("Zz"));
}

TEST_F(TabDraw, StrumMarks)
{
    const float x = 100;
    // The mark runs from 2 below the chord's string 4 to 1 above its string 1, that is from 2 s -
    // 2 to 5 s + 1.
    const float low = (6 - 4) * s - 2, high = (6 - 1) * s + 1;
    auto strum = [&](int code) {
        probe.dc.clear();
        // A copy is taken, so the decorations stay off the note in line_symbols; only n is passed
        // to the drawing call.
        SymbolRecord n = note(x, 48, {{1, 0}, {2, 1}, {4, 2}});
        n.decorations.codes = {code};
        n.decorations.texts = {""};
        n.decorations.count = 1;
        float top = 0;
        draw_tab_decorations(x, n, top);
        // The top comes back as 6 s even when no mark is drawn, as the last call in this test, in
        // guitar style, shows.
        EXPECT_EQ(top, 6 * s);
    };
    // The down stroke is drawn upwards, from string 4 to string 1, with its head at the top; the
    // up stroke is the reverse. The shaft is recorded first, then the two sides of the head.
    strum(TAB_STRUM_DOWN);
    std::vector<DrawingProbe::Stroke> st = probe.strokes();
    ASSERT_EQ(st.size(), 3u);
    EXPECT_NEAR(st[0].from.y, low, 0.21f);
    EXPECT_NEAR(st[0].to.y, high, 0.21f);
    EXPECT_NEAR(st[1].to.x, x - 2.5f, 0.21f);   // the head at the top
    EXPECT_NEAR(st[1].to.y, high - 6, 0.21f);
    EXPECT_NEAR(st[2].to.x, x + 2.5f, 0.21f);

    strum(TAB_STRUM_UP);
    st = probe.strokes();
    ASSERT_EQ(st.size(), 3u);
    EXPECT_NEAR(st[0].from.y, high, 0.21f);
    EXPECT_NEAR(st[1].to.y, low + 6, 0.21f);

    strum(TAB_ARPEGGIO_DOWN);
    EXPECT_GT(probe.count("PolyBezierTo"), 3);
    st = probe.strokes();
    ASSERT_GE(st.size(), 3u);
    EXPECT_NEAR(st[0].from.y, high, 0.21f);   // the head first, then the wave below it
    EXPECT_NEAR(st[0].to.y, high - 5, 0.21f);

    strum(TAB_ARPEGGIO_UP);
    st = probe.strokes();
    ASSERT_GE(st.size(), 1u);
    EXPECT_NEAR(st[0].from.y, low, 0.21f);
    EXPECT_NEAR(st[0].to.y, low + 5, 0.21f);

    strum(TAB_STRUM_CONTINUE);
    st = probe.strokes();
    // A continued strum is the bare shaft without a head, so one stroke is left.
    ASSERT_EQ(st.size(), 1u);
    EXPECT_NEAR(st[0].from.y, low, 0.21f);
    EXPECT_NEAR(st[0].to.y, high, 0.21f);

    // showstroke moves the mark left of the chord.
    current_format.showstroke = 1;
    strum(TAB_STRUM_CONTINUE);
    ASSERT_EQ(probe.strokes().size(), 1u);
    EXPECT_NEAR(probe.strokes()[0].from.x, x - 5, 0.21f);
    current_format.showstroke = 0;

    // A single note, or another style: nothing.
    probe.dc.clear();
    SymbolRecord single = note(x, 48, {{1, 0}});
    single.decorations.codes = {TAB_STRUM_DOWN};
    single.decorations.texts = {""};
    single.decorations.count = 1;
    float top = 0;
    draw_tab_decorations(x, single, top);
    EXPECT_TRUE(probe.strokes().empty());
    style(TAB_GUITAR);
    strum(TAB_STRUM_DOWN);
    EXPECT_TRUE(probe.strokes().empty());
}

TEST_F(TabDraw, StrummedChordHidesItsFretsUnlessShowstroke)
{
    SymbolRecord& n = note(100, 48, {{1, 5}, {2, 6}});
    // The chord carries a strum mark, which replaces its fret numbers in the first drawing; the
    // plain note after it keeps its 7.
    n.decorations.codes = {TAB_STRUM_UP};
    n.decorations.texts = {""};
    n.decorations.count = 1;
    note(150, 48, {{3, 7}});
    draw_line();
    EXPECT_EQ(texts(), (std::vector<std::string>{"7"}));
    probe.dc.clear();
    current_format.showstroke = 1;
    draw_line();
    EXPECT_TRUE(has_text("5") && has_text("6") && has_text("7"));
}

TEST_F(TabDraw, StringsAboveSixAreWarnedOnce)
{
    note(100, 48, {{7, 1}, {1, 0}});
    note(150, 48, {{7, 2}});
    draw_line();
    // Only the heads on string 7 are dropped; the chord's other head, fret 0 on string 1, is still
    // drawn.
    EXPECT_EQ(texts(), (std::vector<std::string>{"0"}));
    const std::string warning = "Warning: diapasons are ignored in standardtab";
    const std::string out = console.text();
    ASSERT_NE(out.find(warning), std::string::npos);
    // The second search starts one character past the first hit, so finding nothing proves that
    // the second note did not repeat the warning.
    EXPECT_EQ(out.find(warning, out.find(warning) + 1), std::string::npos) << out;
}

TEST_F(TabDraw, FingerTextsBelowTheRhythm)
{
    const float size = current_format.gchordfont.size;
    const float space = current_format.tab_btextspace;
    // An empty line first: bottom is then just the rhythm's depth and the distance asked for,
    // without room for finger texts.
    draw_line(10);
    EXPECT_FLOAT_EQ(bottom, -s - stem - 10);

    SymbolRecord& n = note(100, 48, {{2, 1}});
    std::snprintf(n.text2, sizeof n.text2, "%s", "p\\ni");
    probe.dc.clear();
    draw_line(10);
    const float top = -s - stem - size - space;
    EXPECT_FLOAT_EQ(line_symbols[0].finger_text_top, top);
    // Two lines of text take two font sizes. The first line's height already includes one, so
    // bottom lies one size further down, and then the 10 of below.
    EXPECT_FLOAT_EQ(bottom, -s - stem - 2 * size - space - 10);
    EXPECT_NEAR(text_top("i") - text_top("p"), -size, 0.21f);   // later lines go down

    // Measuring stores the same places and draws nothing.
    probe.dc.clear();
    // Cleared so that the check below shows the measuring pass storing the place itself, not the
    // value left from the drawing before.
    line_symbols[0].finger_text_top = 0;
    measure_only = 1;
    draw_line(10);
    measure_only = 0;
    EXPECT_FLOAT_EQ(line_symbols[0].finger_text_top, top);
    EXPECT_FLOAT_EQ(bottom, -s - stem - 2 * size - space - 10);
    EXPECT_TRUE(texts().empty());
    EXPECT_TRUE(probe.dc.calls_named("LineTo").empty());
}

TEST_F(TabDraw, GraceNotesWithTiesAndTooLittleRoom)
{
    SymbolRecord& n = note(100, 48, {{3, 2}});
    n.grace.count = 2;
    n.grace.style = 1;
    // The graces use the same coding as note heads: pitches are strings and accidentals are fret
    // codes. The entries of the three lists belong together by index, so the hammer-on belongs to
    // the second grace, fret 2.
    n.grace.pitches = {1, 2};
    n.grace.accidentals = {fret_code_base, fret_code_base + 2};
    n.grace.ties = {0, TIE_HAMMER_ON};
    draw_tab_graces(100, 40, 100, n);
    EXPECT_EQ(texts(), (std::vector<std::string>{"0", "2", "H"}));
    // The last grace 10 before the note, the first 7 before it.
    const std::vector<lorv::RecordedCall> shown = probe.dc.calls_named("TextOut");
    EXPECT_LT(shown[0].args[0], shown[1].args[0]);
    EXPECT_EQ(probe.fills().size(), 1u);   // the tie to the note

    probe.dc.clear();
    // Half of 7 for each of the two graces plus 13 is 13.5, which is too little room. All graces
    // are then left out with a warning, not just those that do not fit.
    draw_tab_graces(100, 40, 0.5f * (7 * 2 + 13), n);
    EXPECT_TRUE(reported("warning: no room for too many graces,the graces are ignored"));
    EXPECT_TRUE(texts().empty());
}

TEST_F(TabDraw, BarNumbersAndEndingsAtTablatureHeights)
{
    // SetUp leaves this at -1, no voice; the bar number is expected with voice 0 as the first
    // selected one.
    first_selected_voice = 0;
    current_format.barnumbers = 1;
    note(50, 48, {{2, 2}});
    SymbolRecord& b = bar(100, BAR_SINGLE);
    // value_d carries the bar number and value_b the ending, which the checks below look for as
    // "4" and "1".
    b.value_d = 4;
    b.value_b = 1;
    note(150, 48, {{2, 2}});
    bar(200, BAR_THIN_THICK);
    draw_line();
    ASSERT_TRUE(has_text("4"));
    EXPECT_GT(text_top("4"), 6 * s);   // the number stands on 6 s
    // The ending line lies above the room for chord names: one and a half font sizes, the grid
    // height if diagrams are shown, and the usual distance over the top line at 5 s.
    const float y = 1.5f * current_format.gchordfont.size +
        (current_format.showpattern ? 4 * current_format.chordgridheight : 0) + current_format.gchordspace + 5 * s;
    bool across = false;
    for (const DrawingProbe::Stroke& st : probe.strokes())
        across = across || (near(st.from.y, y) && near(st.to.y, y) && near(st.from.x, 197) && near(st.to.x, 100));
    EXPECT_TRUE(across);
    EXPECT_TRUE(has_text("1"));
    // The endings are used up once the line is drawn, so none is left over for the next line.
    EXPECT_EQ(ending_count, 0);
}

TEST_F(TabDraw, FiguresForStrumsAndChordDiagrams)
{
    draw_arrow(0, 0, 30, 40);   // along (0.6, 0.8)
    std::vector<DrawingProbe::Stroke> st = probe.strokes();
    ASSERT_EQ(st.size(), 3u);
    // The head goes back 6 along the arrow, (3.6, 4.8), and 2.5 to either side, (2.0, 1.5). Its
    // ends are thus (24.4, 36.7) and (28.4, 33.7).
    EXPECT_NEAR(st[1].to.x, 30 - 3.6f - 2.0f, 0.21f);
    EXPECT_NEAR(st[1].to.y, 40 - 4.8f + 1.5f, 0.21f);
    EXPECT_NEAR(st[2].to.x, 30 - 3.6f + 2.0f, 0.21f);
    EXPECT_NEAR(st[2].to.y, 40 - 4.8f - 1.5f, 0.21f);

    probe.dc.clear();
    // The wavy figures are drawn only when vertical; here the ends differ by 1 in x, so nothing
    // appears.
    draw_wavy_line(0, 0, 1, 20);
    draw_wavy_arrow(0, 0, 1, 20);
    EXPECT_TRUE(probe.dc.calls().empty());
    // The pieces are 3 high: three of them cover 9 of the 10, from the top down, and the straight
    // rest ends at 0.
    draw_wavy_line(0, 0, 0, 10);   // three pieces, then a straight rest of 1
    EXPECT_EQ(probe.count("PolyBezierTo"), 3);
    ASSERT_EQ(probe.strokes().size(), 1u);
    EXPECT_NEAR(probe.strokes()[0].to.y, 0, 0.21f);

    probe.dc.clear();
    draw_cross_mark(50, 50, 8, 1);
    const std::vector<DrawingProbe::Fill> fills = probe.fills();
    ASSERT_EQ(fills.size(), 2u);
    for (const DrawingProbe::Fill& f : fills) {
        // The ends' handles reach a little beyond the size.
        EXPECT_GE(f.low.x, 45.4f);
        EXPECT_LE(f.high.x, 54.6f);
        EXPECT_GT(f.high.x - f.low.x, 6.5f);
    }
    EXPECT_EQ(probe.count("PolyBezierTo"), 4);   // two rounded ends each

    probe.dc.clear();
    // While measuring, the figures must leave no call on the device; the flag goes back to 0
    // before the check.
    measure_only = 1;
    draw_arrow(0, 0, 0, 10);
    draw_cross_mark(0, 0, 8, 1);
    draw_vertical_stroke(0, 0, 10);
    measure_only = 0;
    EXPECT_TRUE(probe.dc.calls().empty());
}

}   // namespace
