/*
 * Draws tune headings into a recorder and compares the recorded calls, in order, with calls built
 * from the numbers of the current format. The inputs are engine globals (tune fields, title count,
 * meter, key, voice table, format), so the fixture resets them before each test, and some tests
 * that loop over cases call SetUp again themselves. Vertical movement shows up twice, as a
 * translate call and in block_height. The measuring test ties the two together: the height must
 * come out the same while no call is recorded.
 */
#include "notation/heading.h"

#include "notation/engine_flags.h"
#include "notation/engine_setup.h"
#include "notation/format.h"
#include "notation/output_channel.h"
#include "notation/score.h"
#include "notation/script_reader.h"
#include "notation/text_measure.h"
#include "platform/console.h"
#include "platform/gbk.h"
#include "recording_text_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <string>
#include <vector>

namespace {

// Declared apart from its definition because GCC does not accept the attribute after the
// declarator of a function definition. With it the compiler checks each format string against its
// arguments.
std::string f(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string f(const char* format, ...)
{
    // vsnprintf cuts the text to 255 bytes without an error, so an expected call that may be
    // longer has to be joined from std::string parts instead.
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// Expected call for moving down by h. The sign flips, so a positive h gives a negative y and
// skip(-5.67f) gives "translate 0 5.67", a move back up. %g keeps six significant digits, which
// hides small float differences between this sum and the engine's.
std::string skip(float h) { return f("translate 0 %g", -h); }

// Fixture around the engine's global state. GoogleTest builds a new object for each test, so the
// recorder starts empty, but the globals outlive it and need SetUp and TearDown.
class Heading : public ::testing::Test {
protected:
    // Also called by hand between cases. It does not touch out.calls, so a test that compares
    // calls after such a reset must clear the recorder too.
    void SetUp() override
    {
        set_standard_format(current_format);
        init_tune_info(tune_info);
        title_count = 1;
        voice_count = 0;
        current_voice = 0;
        current_meter = MeterRecord{};
        current_meter.numerator = 4;
        current_meter.denominator = 4;
        // In these units a whole note is 192, so 24 is an eighth and 48 a quarter.
        current_meter.default_length = 24;   // L:1/8
        current_key = KeyRecord{};
        measure_only = 0;
        table_metrics = 0;
        block_height = 0;
        engine_options.verbose = 2;
        engine_options.page_framing_off = 0;
    }
    // Puts back the globals whose changed values would alter what a later test draws or prints,
    // such as a numbered-notation style left in voice 0.
    void TearDown() override
    {
        measure_only = 0;
        table_metrics = 0;
        voice_count = 0;
        voice_table[0].style = STYLE_STAFF;
        engine_options.verbose = 2;
    }
    // The field must be one of the tune_info arrays of tune_field_capacity bytes, since that size
    // is passed as the limit whatever pointer is given.
    static void set(char* field, const char* text) { lorv::gbk_copy(field, tune_field_capacity, text); }

    // The tempo mark's calls for one note, from gsave to the " = b" text.
    static std::vector<std::string> after(const std::vector<std::string>& calls, std::size_t from)
    {
        return std::vector<std::string>(calls.begin() + static_cast<long>(from), calls.end());
    }

    // Never passed to the drawing functions; they reach it on their own, so it has to exist before
    // any of them is called.
    RecordingTextOutput out;
    // A reference, not a copy: when a test changes current_format, the expected values computed
    // from fmt follow.
    const FormatParams& fmt = current_format;
};

// The composer font size and space are skipped even though no composer is set, and block_height
// ends as the negative sum of all the skips.
TEST_F(Heading, TitleOnlyTune)
{
    set(tune_info.t[0], "Title");
    draw_tune_heading(nullptr);
    const std::vector<std::string> expected = {
        skip(fmt.titlespace + fmt.titlefont.size),
        f("setfont %s %g", fmt.titlefont.face, fmt.titlefont.size),
        f("moveto %g 0", fmt.staffwidth / 2),
        "cshow Title",
        skip(fmt.composerfont.size + fmt.composerspace),
        skip(fmt.musicspace),
    };
    EXPECT_EQ(out.calls, expected);
    EXPECT_FLOAT_EQ(
        block_height,
        -(fmt.titlespace + fmt.titlefont.size + fmt.composerfont.size + fmt.composerspace + fmt.musicspace));
}

// With titleleft the titles are shown by rshow instead of cshow, and titlecaps changes the drawn
// text but not the stored field. Two-byte characters and a lone lead byte must come through
// unchanged.
TEST_F(Heading, SubtitlesAndTitlePlacement)
{
    set(tune_info.t[0], "Main \xD6\xD0 title\xD6");   // a lone lead byte at the end
    set(tune_info.t[1], "second");
    set(tune_info.t[2], "third");
    title_count = 3;
    current_format.titleleft = 1;
    current_format.titlecaps = 1;
    draw_tune_heading(nullptr);
    const std::vector<std::string> shows = out.starting_with("rshow");
    const std::vector<std::string> expected = {"rshow MAIN \xD6\xD0 TITLE\xD6", "rshow SECOND", "rshow THIRD"};
    EXPECT_EQ(shows, expected);
    EXPECT_STREQ(tune_info.t[0], "Main \xD6\xD0 title\xD6");   // the user's title is kept
    // Calls 0 to 3 are the main title's skip, font, move and show, so the first subtitle starts at
    // index 4.
    EXPECT_EQ(out.calls[4], skip(fmt.subtitlespace + fmt.subtitlefont.size));
    EXPECT_EQ(out.calls[5], f("setfont %s %g", fmt.subtitlefont.face, fmt.subtitlefont.size));
}

TEST_F(Heading, ComposerLinesWithTheOrigin)
{
    // count goes into composer_count as it stands, and lines are the shows expected for it. The
    // origin is added in brackets to the last line only; with no composer it follows an empty
    // text, hence the two spaces in "lshow  (Ireland)".
    struct Case {
        int count;
        const char* origin;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {2, "Ireland", {"lshow Trad.", "lshow arr. Kim (Ireland)"}},
        {1, "", {"lshow Trad."}},
        {0, "Ireland", {"lshow  (Ireland)"}},
        {7, "", {"lshow Trad.", "lshow arr. Kim", "lshow c3", "lshow c4", "lshow c5"}},   // at most five
    };
    for (const Case& c : cases) {
        // Resets the composer fields and the format, so that nothing carries over from the case
        // before.
        SetUp();
        out.calls.clear();
        set(tune_info.c[0], "Trad.");
        set(tune_info.c[1], "arr. Kim");
        set(tune_info.c[2], "c3");
        set(tune_info.c[3], "c4");
        set(tune_info.c[4], "c5");
        tune_info.composer_count = c.count;
        set(tune_info.o, c.origin);
        draw_tune_heading(nullptr);
        EXPECT_EQ(out.starting_with("lshow"), c.lines) << c.count << c.origin;
        // Each line is drawn from the right end of the staff, one font size lower.
        const std::size_t first = 6;   // title skip, font, move, show, composer font, composer space
        EXPECT_EQ(out.calls[first - 1], skip(fmt.composerspace));
        // Each composer line makes three calls: skip, moveto, lshow. Line i therefore starts at
        // first + 3 * i; the second line's skip is call 9 and its moveto call 10.
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(out.calls[first + 3 * i], skip(fmt.composerfont.size));
            EXPECT_EQ(out.calls[first + 3 * i + 1], f("moveto %g 0", fmt.staffwidth));
        }
    }
}

// Composer and origin together make a call of 609 characters, which catches any short fixed buffer
// on the way. The expected text is joined from strings because f would cut it.
TEST_F(Heading, LongComposerAndOriginAreDrawnWhole)
{
    const std::string composer(300, 'c');
    const std::string origin(300, 'o');
    set(tune_info.c[0], composer.c_str());
    tune_info.composer_count = 1;
    set(tune_info.o, origin.c_str());
    draw_tune_heading(nullptr);
    const std::vector<std::string> expected = {"lshow " + composer + " (" + origin + ")"};
    EXPECT_EQ(out.starting_with("lshow"), expected);
}

TEST_F(Heading, PartsTempoAndInformation)
{
    set(tune_info.t[0], "T");
    set(tune_info.p, "AABB");
    set(tune_info.q, "1/4=120");
    set(tune_info.i, "info");
    draw_tune_heading(nullptr);
    // Height already taken below the title compared with the height the parts and tempo lines
    // need. The musicspace and composerspace cancel, so the extra skip is 2 * (partsfont.size +
    // partsspace) - composerfont.size.
    const float used = fmt.musicspace + fmt.composerfont.size + fmt.composerspace;
    const float needed = fmt.musicspace + fmt.composerspace + 2 * (fmt.partsfont.size + fmt.partsspace);
    // Scale of the note in the tempo mark, proportional to the tempo font; the advance after the
    // note is multiplied by it too.
    const float s = fmt.tempofont.size * 0.055f;
    // After the extra room is taken, the origin climbs back up to place the information, tempo and
    // parts, then comes down again. The tempofont.size and partsspace moves cancel out, which
    // leaves composerfont.size - 2.835 - textfont.size upward in total. "translate -0 0" is the
    // indent being undone: negating a float zero prints as -0.
    const std::vector<std::string> expected = {
        skip(fmt.titlespace + fmt.titlefont.size),
        f("setfont %s %g", fmt.titlefont.face, fmt.titlefont.size),
        f("moveto %g 0", fmt.staffwidth / 2),
        "cshow T",
        skip(fmt.composerfont.size + fmt.composerspace),
        skip(fmt.musicspace),
        skip(needed - used),
        skip(-5.67f),
        f("setfont %s %g", fmt.composerfont.face, fmt.composerfont.size),
        "moveto 0 0",
        "rshow info",
        skip(-fmt.composerfont.size),
        skip(-5.67f),
        "translate 0 0",   // indent 0
        f("setfont %s %g", fmt.tempofont.face, fmt.tempofont.size),
        "moveto -5 0",
        "gsave",
        f("scale %g %g", s, s),
        "rmoveto 15 3",
        "anchor 10 3",
        "head_filled 10 3",
        "stem_up 10 3 16",
        "grestore",
        f("rmoveto %g 0", 22 * s),
        "rshow  = 120",
        "translate -0 0",
        skip(-fmt.tempofont.size),
        skip(-fmt.partsspace),
        f("setfont %s %g", fmt.partsfont.face, fmt.partsfont.size),
        "moveto 0 0",
        "rshow AABB",
        skip(fmt.partsspace),
        skip(fmt.tempofont.size + 8.505f),
        skip(5.67f),
        skip(fmt.textfont.size),
    };
    EXPECT_EQ(out.calls, expected);
}

TEST_F(Heading, TempoForms)
{
    // default_length stands in for L:, and divisor_message tells whether the console must report a
    // bad divisor.
    struct Case {
        const char* text;
        int default_length;
        std::vector<std::string> glyphs;   // heads, dots, stems, flags and texts in order
        bool divisor_message;
    };
    // Lengths follow from the 192 whole note: 3/8 is 72, a dotted quarter, and C/ with a default
    // of 48 is 24, an eighth. Five does not divide 24, so C/5 is reported but still drawn, while
    // C/0 is reported and draws nothing. A bare number counts quarters. Stem x is -5 + 15 = 10, or
    // 16 when a quoted text before it has added 6.
    const Case cases[] = {
        {"1/4=120", 24, {"head_filled", "stem_up 10 3 16", "rshow  = 120"}, false},
        {"C=100", 24, {"head_filled", "stem_up 10 3 16", "flags_up 1 10 3 16", "rshow  = 100"}, false},
        {"3/8=60", 24, {"head_filled", "dot_at 8 0", "stem_up 10 3 16", "rshow  = 60"}, false},
        {"3/16=60", 24, {"head_filled", "dot_at 12 0", "stem_up 10 3 16", "flags_up 1 10 3 16", "rshow  = 60"}, false},
        {"1/2=60", 24, {"head_open", "stem_up 10 3 16", "rshow  = 60"}, false},
        {"3/4=40", 24, {"head_open", "dot_at 9 0", "stem_up 10 3 16", "rshow  = 40"}, false},
        {"1/1=40", 24, {"head_whole", "rshow  = 40"}, false},
        {"1/16=200", 24, {"head_filled", "stem_up 10 3 19", "flags_up 2 10 3 19", "rshow  = 200"}, false},
        {"C2=90", 24, {"head_filled", "stem_up 10 3 16", "rshow  = 90"}, false},
        {"C/=90", 48, {"head_filled", "stem_up 10 3 16", "flags_up 1 10 3 16", "rshow  = 90"}, false},
        {"C/5=80", 24, {"head_filled", "stem_up 10 3 25", "flags_up 4 10 3 25", "rshow  = 80"}, true},
        {"C/0=80", 24, {}, true},
        {"1/0=80", 24, {}, false},
        {"1/=80", 24, {}, false},
        {"C=x", 24, {}, false},
        {"Allegro", 24, {}, false},
        {"96", 24, {"head_filled", "stem_up 10 3 16", "rshow  = 96"}, false},
        {"\"Allegro\" 1/4=132", 24, {"rshow Allegro", "head_filled", "stem_up 16 3 16", "rshow  = 132"}, false},
        {"\"open quote", 24, {"rshow open quote"}, false},
    };
    for (const Case& c : cases) {
        out.calls.clear();
        MeterRecord meter = current_meter;
        meter.default_length = c.default_length;
        // Lives for one case only, so the message check below sees nothing from earlier cases.
        lorv::ConsoleCapture console;
        write_tempo(nullptr, c.text, meter);
        std::vector<std::string> glyphs;
        for (const std::string& call : out.calls) {
            for (const char* kind : {"head_", "dot_at", "stem_up", "flags_up", "rshow"}) {
                if (call.rfind(kind, 0) == 0) {
                    // rfind with position 0 is a prefix test. Heads are cut at the first space, so
                    // only their kind is compared, while dots, stems and flags keep their
                    // coordinates.
                    glyphs.push_back(call.rfind("head_", 0) == 0 ? call.substr(0, call.find(' ')) : call);
                    break;
                }
            }
        }
        EXPECT_EQ(glyphs, c.glyphs) << c.text;
        const std::size_t first = console.text().find("Bad length divisor in tempo:");
        EXPECT_EQ(first != std::string::npos, c.divisor_message) << c.text;
        // The message may appear once only, even if the text is gone through more than once.
        if (first != std::string::npos) {
            EXPECT_EQ(console.text().find("Bad length divisor", first + 1), std::string::npos) << c.text;
        }
    }
}

// A quoted text advances by 6, and each note by 15 3 to its head. After the note the advance is 22
// * s for a quarter but 24 * s for an eighth, whose flag needs more width.
TEST_F(Heading, TempoItemsAdvanceFromTheSamePoint)
{
    write_tempo(nullptr, "\"Lento\" 1/4=60 1/8=120", current_meter);
    const float s = fmt.tempofont.size * 0.055f;
    const std::vector<std::string> moves = out.starting_with("rmoveto");
    const std::vector<std::string> expected = {
        "rmoveto 6 0", "rmoveto 15 3", f("rmoveto %g 0", 22 * s), "rmoveto 15 3", f("rmoveto %g 0", 24 * s),
    };
    EXPECT_EQ(moves, expected);
}

TEST_F(Heading, KeyAndMeterOfNumberedNotation)
{
    voice_count = 1;
    voice_table[0].style = STYLE_JIANPU;
    current_format.showkeymeter = 1;
    current_format.indent = 10;
    current_key.tonic_letter = 3;
    current_meter.numerator = 3;
    draw_tune_heading(nullptr);
    const float size = fmt.tempofont.size;
    const std::vector<std::string> key = out.starting_with("jianpu_");
    const std::vector<std::string> expected = {"jianpu_key 0 0", f("jianpu_timesig %g", 2.5f * size)};
    EXPECT_EQ(key, expected);
    const std::vector<std::string> translations = out.starting_with("translate");
    const std::string indent = f("translate %g 0", fmt.scale * 10);
    // Only the presence of the indent is checked, not its place among the other moves.
    EXPECT_NE(std::find(translations.begin(), translations.end(), indent), translations.end());
    // The room taken after the mark.
    EXPECT_EQ(out.calls.back(), skip(2 * size + 5.67f));
}

// The digits of numbered notation count from the major tonic of the key
// signature, so "1=" names that tonic whatever mode K: gives.
TEST_F(Heading, NumberedKeyNamesTheMajorTonicOfTheSignature)
{
    struct Case {
        const char* key;
        int letter, accidental;   // A 0 .. G 6; 1 sharp, 2 none, 3 flat
    } cases[] = {
        {"C", 2, 2},   {"Am", 2, 2},   {"Dm", 5, 2}, {"Edor", 3, 2}, {"Gmix", 2, 2}, {"Bloc", 2, 2}, {"F#m", 0, 2},
        {"Bbm", 3, 3}, {"none", 2, 2}, {"F#", 5, 1}, {"C#m", 4, 2},  {"Ebm", 6, 3},  {"G#", 2, 1},   {"Fb", 2, 3},
    };
    // Minor and modal keys map to the major key with the same signature: Am gives C, Bbm gives D
    // flat. G# and Fb would need eight accidentals and are held at seven, giving C sharp and C
    // flat.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        SetUp();
        lorv::ConsoleCapture console;
        voice_count = 1;
        voice_table[0].style = STYLE_JIANPU;
        current_format.showkeymeter = 1;
        parse_key(c.key, current_key, true);
        // Cleared so that a case which draws no key mark cannot pass on the record of the case
        // before.
        out.jianpu_key = SymbolRecord{};
        draw_tune_heading(nullptr);
        EXPECT_EQ(out.jianpu_key.key_root, c.letter);
        EXPECT_EQ(out.jianpu_key.key_root_acc, c.accidental);
    }
}

TEST_F(Heading, MeasuringRunRecordsNoDrawingCallAndTheSameHeight)
{
    // Both runs must start from identical input, so the fields are filled by one function, run
    // again after SetUp has cleared them.
    auto fill = [this] {
        set(tune_info.t[0], "T");
        set(tune_info.t[1], "U");
        title_count = 2;
        set(tune_info.c[0], "Composer");
        tune_info.composer_count = 1;
        set(tune_info.o, "O");
        set(tune_info.i, "info");
        set(tune_info.p, "AB");
        set(tune_info.q, "\"Andante\" 3/8=60 C/3=90");
        voice_count = 1;
        voice_table[0].style = STYLE_JIANPU;
        current_format.showkeymeter = 1;
        current_format.titlecaps = 1;
    };
    fill();
    draw_tune_heading(nullptr);
    write_inside_title();
    write_parts();
    write_tempo_line(nullptr);
    skip_topspace();
    const float drawn_height = block_height;
    EXPECT_FALSE(out.calls.empty());

    // Sets block_height back to 0, without which the second height would add to the first. It also
    // clears the two measuring flags, so they are set after it.
    SetUp();
    fill();
    out.calls.clear();
    measure_only = 1;
    table_metrics = 1;
    draw_tune_heading(nullptr);
    write_inside_title();
    write_parts();
    write_tempo_line(nullptr);
    skip_topspace();
    // front() is evaluated only when the check fails, that is, when there is at least one call.
    EXPECT_TRUE(out.calls.empty()) << out.calls.front();
    EXPECT_FLOAT_EQ(block_height, drawn_height);
}

TEST_F(Heading, LinesInsideTheTuneBody)
{
    set(tune_info.t[1], "Part two");
    // The title used inside the tune is t[title_count - 1], here t[1].
    title_count = 2;
    write_inside_title();
    std::vector<std::string> expected = {
        skip(fmt.subtitlefont.size + 5.67f),
        f("setfont %s %g", fmt.subtitlefont.face, fmt.subtitlefont.size),
        skip(fmt.musicspace + 5.67f),
    };
    EXPECT_EQ(out.calls, expected);

    out.calls.clear();
    title_count = 4;   // no such title
    write_inside_title();
    title_count = 1;   // an empty title
    write_inside_title();
    write_parts();   // no P
    EXPECT_TRUE(out.calls.empty());

    set(tune_info.p, "ABAC");
    write_parts();
    expected = {
        skip(fmt.partsfont.size),
        f("setfont %s %g", fmt.partsfont.face, fmt.partsfont.size),
        "moveto 0 0",
        "rshow ABAC",
        skip(fmt.partsspace),
    };
    EXPECT_EQ(out.calls, expected);

    out.calls.clear();
    set(tune_info.q, "C=60");
    // With this length C is a quarter and has no flag; the header's 24 would make it an eighth
    // with one.
    voice_table[0].meter.default_length = 48;
    write_tempo_line(nullptr);
    EXPECT_EQ(out.calls.front(), skip(fmt.partsfont.size));
    EXPECT_EQ(out.starting_with("flags_up").size(), 0u);   // the voice's L:1/4, not the header's 1/8
    EXPECT_EQ(out.calls.back(), skip(2.84f));

    out.calls.clear();
    skip_topspace();
    // The first call above records a skip and the one below must add none, so a single entry is
    // expected for the two.
    engine_options.page_framing_off = 1;
    skip_topspace();
    expected = {skip(fmt.topspace)};
    EXPECT_EQ(out.calls, expected);
}

// The captured text is compared whole, so at this level the two functions may print nothing
// besides their own trace line.
TEST_F(Heading, VerboseTraces)
{
    engine_options.verbose = 16;
    set(tune_info.t[0], "Only");
    lorv::ConsoleCapture console;
    write_inside_title();
    write_tempo(nullptr, "1/4=60", current_meter);
    EXPECT_EQ(console.text(), "write inside title <Only>\nwrite tempo <1/4=60>\n");
}

// Needs no fixture, because make_upper is checked on its return value alone.
TEST(MakeUpper, ChangesSingleByteLettersOnly)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"abc Xyz", "ABC XYZ"},
        {"\xB0\x61z", "\xB0\x61Z"},   // a trail byte that looks like "a" stays
        {"z\xB0", "Z\xB0"},           // a lone lead byte at the end
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(make_upper(c.in), c.out) << c.in;
}

}   // namespace
