// Input made to find the limits: every number at the top of its range, lines
// that make a reader give up again and again, files that hold no tune. Each
// runs through the engine, the page drawing and the continuous drawing and
// must end with what was drawn inside the picture and a clear message.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine_entry.h"
#include "notation/format.h"
#include "notation/score.h"
#include "platform/console.h"
#include "platform/device_context_recording.h"
#include "render/page_images.h"
#include "tests/engine_state_fixture.h"

namespace {

// A header and a few bars of one voice, with extra lines before the tune body.
std::string tune(const std::string& header, const std::string& body = "CDEF|GABc|\n")
{
    return "X:1\nT:Limits\nM:4/4\nL:1/4\n" + header + "K:C\n" + body;
}

// Three voices, the second with a group count far beyond them.
std::string voice_group(const std::string& option)
{
    return "X:1\nT:Group\nM:4/4\nL:1/4\nV:1\nV:2\nV:3\nK:C\nV:1\nCDEF|\nV:2 " + option + "\nCDEF|\nV:3\nCDEF|\n";
}

std::string tab_tune(const std::string& format_line)
{
    return "X:1\nT:Tab\nM:4/4\nL:1/8\nK:C\n" + format_line +
        "\nV:1 style=tab\n"
        "\"C\"[a0b1c0d2e3*2] c0 d2 e3 d2 | \"G\"[a3b0c0d0e2f3*4] a0 b1 |\n";
}

// Calls whose arguments are device coordinates.
bool is_geometry(const std::string& name)
{
    static const char* names[] = {"MoveTo", "LineTo", "PolyBezierTo", "Ellipse", "Rectangle", "TextOut"};
    return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return name == n; });
}

// Far beyond any page or continuous line at zoom 1; a coordinate from an
// overflow or an infinite layout value lies outside.
constexpr int coordinate_bound = 1000000;

struct Drawn {
    std::vector<lorv::RecordedCall> paged, continuous;
    int pages = 0;
};

void expect_sane(const std::vector<lorv::RecordedCall>& calls, const char* what)
{
    SCOPED_TRACE(what);
    for (const lorv::RecordedCall& c : calls) {
        if (!is_geometry(c.name))
            continue;
        for (int a : c.args)
            ASSERT_LE(std::abs(static_cast<long long>(a)), coordinate_bound) << c.str();
    }
}

bool draws_lines(const std::vector<lorv::RecordedCall>& calls)
{
    return std::any_of(calls.begin(), calls.end(), [](const lorv::RecordedCall& c) { return c.name == "LineTo"; });
}

bool draws_text(const std::vector<lorv::RecordedCall>& calls, const std::string& text)
{
    return std::any_of(calls.begin(), calls.end(),
                       [&](const lorv::RecordedCall& c) { return c.name == "TextOut" && c.text == text; });
}

class HostileInput : public EngineStateTest {
protected:
    lorv::ConsoleCapture console;

    // The paged run with every page drawn, then the screen editor's run with
    // its continuous line drawn.
    Drawn draw_everything(const std::string& script)
    {
        Drawn d;
        EXPECT_EQ(run_script(script), script_run_ok);
        lorv::RecordingDeviceContext paged;
        d.pages = paginate(paged);
        for (int p = 1; p <= d.pages; ++p)
            draw_page(p, paged);
        d.paged = paged.calls();
        EXPECT_EQ(run_script(script, LineBreaking::one_line), script_run_ok);
        lorv::RecordingDeviceContext continuous;
        draw_continuous(continuous);
        d.continuous = continuous.calls();
        return d;
    }
};

struct Case {
    const char* name;
    std::string script;
    const char* message;                       // on the console; empty: no message at all
    std::function<void(const Drawn&)> check;   // what was drawn, after the common checks
    bool has_music = true;                     // staff lines on the pages
};

TEST_F(HostileInput, TopOfTheRangeRunsDrawsAndSaysWhatItChanged)
{
    const std::string braces = std::string(4000, '{') + std::string(4000, '}') + "\n";
    const std::string bangs = std::string(8000, '!') + "\n";
    std::string random_bytes;
    for (int i = 0; i < 600; ++i)
        random_bytes += static_cast<char>((i * 7919 + 13) % 256);
    const std::vector<Case> cases = {
        {"staves", voice_group("staves=2147483647"), "+++ staves out of range, using 50", nullptr},
        {"brace", voice_group("brace=2147483647"), "+++ brace out of range, using 50", nullptr},
        {"bracket", voice_group("bracket=2147483647"), "+++ bracket out of range, using 50", nullptr},
        {"bar number", "%%barnumberfirst 2147483647\n%%barnumbers 1\n" + tune(""),
         "+++ barnumberfirst out of range, using 1000000",
         [](const Drawn& d) {
             EXPECT_TRUE(draws_text(d.paged, "1000001"));
             for (const lorv::RecordedCall& c : d.paged) {
                 if (c.name == "TextOut") {
                     EXPECT_NE(c.text.substr(0, 1), "-") << c.str();
                 }
             }
         }},
        {"meter", tune("M:1/999999999\n"), "+++ meter denominator out of range, using 1000",
         [](const Drawn&) { EXPECT_EQ(voice_table[0].meter.denominator, 1000); }},
        {"inline meter", tune("", "CD [M:3/999999999] EF|GABc|\n"), "+++ meter denominator out of range, using 1000",
         nullptr},
        {"meter sum", tune("M:2147483647+2147483647+2147483647/4\n"), "+++ meter numerator out of range, using 1000",
         nullptr},
        {"strictness", "%%strictness1 1e30\n" + tune("", "CDEF GABc|cBAG FEDC|\n"),
         "+++ strictness1 out of range, using 10", nullptr},
        {"chord font", "%%gchordfont * 1e30\n" + tune("", "\"Am\"CDEF|\"G7\"GABc|\n"),
         "+++ font size out of range, using 1000", nullptr},
        {"chord grid height", tab_tune("%%chordgridheight 1e30"), "+++ chordgridheight out of range, using 1000",
         nullptr},
        {"chord grid depth", tab_tune("%%chordgridheight -1e30"), "+++ chordgridheight out of range, using -1000",
         nullptr},
        {"tablature scale", tab_tune("%%scale 1e30"), "+++ scale out of range, using 20", nullptr},
        {"page width", "%%pagewidth 1e9cm\n" + tune(""), "+++ pagewidth out of range, using 3400",
         [](const Drawn& d) { EXPECT_EQ(d.pages, 1); }},
        {"page height", "%%pageheight 0.001cm\n" + tune(""), "+++ pageheight out of range, using 72", nullptr},
        {"margin", "%%leftmargin -1e9\n" + tune(""), "+++ leftmargin out of range, using 0", nullptr},
        {"skip", tune("", "CDEF|\n%%skip 1e30cm\nGABc|\n"), "+++ length out of range, using 20000", nullptr},
        {"braces", tune("", braces), "+++ The same syntax error 3999 more times in line 6", nullptr, false},
        {"bangs", tune("", bangs), "", nullptr, false},
        {"empty file", "", "+++ No tune found in the script", nullptr, false},
        {"random bytes", random_bytes, "+++ No tune found in the script", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        console.clear();
        const Drawn d = draw_everything(c.script);
        if (*c.message) {
            EXPECT_NE(console.text().find(c.message), std::string::npos) << console.text().substr(0, 2000);
        } else {
            EXPECT_EQ(console.text().find("+++"), std::string::npos) << console.text().substr(0, 2000);
        }
        // A message for each fault, not one for each time it is met.
        EXPECT_LT(console.text().size(), 100000u);
        EXPECT_GE(d.pages, 1);
        expect_sane(d.paged, "paged");
        expect_sane(d.continuous, "continuous");
        if (c.has_music) {
            EXPECT_TRUE(draws_lines(d.paged));
            EXPECT_TRUE(draws_lines(d.continuous));
        }
        if (c.check)
            c.check(d);
    }
}

// A reader that gives up is not asked again about what it read, yet each item
// that a real script holds after a failed one is read as before.
TEST_F(HostileInput, FailedItemsAreNotReadAgainAndTheirMessagesComeOnce)
{
    struct Line {
        const char* name;
        std::string body;
        std::vector<int> types;         // symbols of the voice
        std::vector<int> decorations;   // per symbol
        const char* message;            // on the console; empty: none at all
    };
    const std::vector<Line> lines = {
        {"grace group without note",
         "{{g}|c",
         {NOTE, BAR, NOTE},
         {0, 0, 0},
         "+++ The same syntax error 1 more time in line 6: Unexpected symbol '{'"},
        {"decorations cut at ten", std::string(24, '!') + "c", {NOTE}, {10}, ""},
        {"decorations without note", std::string(24, '!') + "}c", {NOTE}, {0}, "Unexpected symbol '}'"},
        {"named decorations", "!trill!!fermata!.c", {NOTE}, {3}, ""},
    };
    for (const Line& l : lines) {
        SCOPED_TRACE(l.name);
        console.clear();
        ASSERT_EQ(run_script(tune("", l.body + "\n")), script_run_ok);
        std::vector<int> types, decorations;
        for (int i = 0; i < voice_table[0].symbol_count; ++i) {
            const SymbolRecord& s = voice_symbols[0][i];
            if (s.type == NOTE || s.type == REST || s.type == BAR) {
                types.push_back(s.type);
                decorations.push_back(s.decorations.count);
            }
        }
        EXPECT_EQ(types, l.types);
        EXPECT_EQ(decorations, l.decorations);
        if (*l.message) {
            EXPECT_NE(console.text().find(l.message), std::string::npos) << console.text();
        } else {
            EXPECT_EQ(console.text().find("+++"), std::string::npos) << console.text();
        }
    }
}

// The whole continuous line of many voices as one picture would take
// gigabytes at a high zoom; the picture keeps what its budget holds.
TEST_F(HostileInput, ContinuousPictureStaysWithinItsPixelBudget)
{
    std::string script = "X:1\nT:Many voices\nM:4/4\nL:1/8\nK:C\n";
    for (int v = 1; v <= 49; ++v) {
        script += "V:" + std::to_string(v) + "\n";
        for (int bar = 0; bar < 40; ++bar)
            script += "CDEF GABc|";
        script += "\n";
    }
    ASSERT_EQ(run_script(script, LineBreaking::one_line), script_run_ok);
    for (int factor : {1, 4}) {
        SCOPED_TRACE(factor);
        const QImage picture = render_continuous_image(16, 30000, factor);
        ASSERT_FALSE(picture.isNull());
        const long long samples = factor == 1 ? 1 : factor * factor;
        EXPECT_LE(static_cast<long long>(picture.width()) * picture.height() * samples, largest_picture_pixels);
        // Every row is there; the line is cut on the right.
        EXPECT_GT(picture.height(), 49 * 24 * 16);
        EXPECT_GE(picture.width(), 1);
    }
}

}   // namespace
