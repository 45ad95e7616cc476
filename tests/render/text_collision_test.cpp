// Texts that a reader must be able to read: drawn on a recording device over
// a real image, no two text boxes of a line overprint each other (syllables,
// chord names, annotations, dynamics, tuplet numbers, the "TAB" sign and the
// meter), no string line runs through a fret number, no rhythm flag or grace
// tie reaches into one, no staff line through a tuplet number and no ending
// bracket through a chord name.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QRect>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine_entry.h"
#include "platform/device_context_objects.h"
#include "platform/device_context_painter.h"
#include "platform/device_context_recording.h"
#include "platform/gbk.h"
#include "render/page_images.h"
#include "score_run.h"

namespace {

struct TextBox {
    int page;
    lorv::Rect box;   // the ink of the text, device pixels
    int font_height;
    std::string text;
};

struct Segment {
    int page;
    lorv::Point a, b;
};

struct PathBox {
    int page;
    lorv::Rect box;
};

struct Drawn {
    std::vector<TextBox> texts;
    std::vector<Segment> lines;
    std::vector<PathBox> paths;
    std::vector<PathBox> rects;   // filled boxes: strokes snapped to the pixel grid
};

// Records the boxes of what is drawn, page by page, while an image draws it.
class BoxRecorder : public lorv::RecordingDeviceContext {
public:
    explicit BoxRecorder(lorv::DeviceContext* target) : RecordingDeviceContext(target) {}

    void text_out(lorv::Point p, std::string_view gbk_text) override
    {
        if (const lorv::FontRef& font = selected_font()) {
            // The ink of the text, from its baseline at the cell's ascent.
            const QFontMetrics metrics(font->qfont);
            const QRect ink = metrics.tightBoundingRect(lorv::gbk_to_qstring(gbk_text));
            const int baseline = p.y + metrics.ascent();
            drawn.texts.push_back(TextBox{
                page,
                lorv::Rect{p.x + ink.left(), baseline + ink.top(), p.x + ink.right() + 1, baseline + ink.bottom() + 1},
                font->request.height, std::string(gbk_text)});
        }
        RecordingDeviceContext::text_out(p, gbk_text);
    }
    void line_to(lorv::Point p) override
    {
        if (!in_path())
            drawn.lines.push_back(Segment{page, current_position(), p});
        RecordingDeviceContext::line_to(p);
    }
    void fill_path() override
    {
        bool first = true;
        lorv::Rect box{};
        for (const lorv::PathElement& e : path()) {
            const int points = e.type == lorv::PathElement::Bezier ? 3 : 1;
            for (int k = 0; k < points; ++k) {
                const lorv::Point q = e.p[k];
                if (first)
                    box = lorv::Rect{q.x, q.y, q.x, q.y};
                first = false;
                box.left = std::min(box.left, q.x);
                box.top = std::min(box.top, q.y);
                box.right = std::max(box.right, q.x);
                box.bottom = std::max(box.bottom, q.y);
            }
        }
        if (!first)
            drawn.paths.push_back(PathBox{page, box});
        RecordingDeviceContext::fill_path();
    }

    void fill_rect(const lorv::Rect& box, const lorv::BrushRef& brush) override
    {
        drawn.rects.push_back(PathBox{page, box});
        RecordingDeviceContext::fill_rect(box, brush);
    }

    int page = 1;
    Drawn drawn;
};

bool blank(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

bool is_fret_text(const std::string& text)
{
    return !text.empty() &&
        (std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) || text == "\xA1\xC1");
}

int overlap(int a1, int a2, int b1, int b2) { return std::min(a2, b2) - std::max(a1, b1); }

std::string describe(const TextBox& t)
{
    std::ostringstream out;
    out << "\"" << t.text << "\" page " << t.page << " at " << t.box.left << "," << t.box.top << " to " << t.box.right
        << "," << t.box.bottom;
    return out.str();
}

class TextCollisions : public ScoreRun {
protected:
    // The score of the last run drawn page by page at zoom.
    Drawn draw_pages(float zoom)
    {
        const int w = std::max(1, static_cast<int>(current_format.pagewidth * zoom));
        const int h = std::max(1, static_cast<int>(current_format.pageheight * zoom));
        image_dc = std::make_unique<lorv::ImageDeviceContext>(lorv::create_bitmap(w, h, 32));
        BoxRecorder recorder(image_dc.get());
        draw_all_pages(
            recorder, zoom, [](void* r) { ++static_cast<BoxRecorder*>(r)->page; }, &recorder);
        graphics.dc = nullptr;
        return recorder.drawn;
    }

    // Laid out at one zoom and drawn at another, as the supersampling
    // renderer draws the page view's layout at its factor.
    Drawn draw_pages_laid_out_at(float layout_zoom, float zoom)
    {
        const int w = std::max(1, static_cast<int>(current_format.pagewidth * zoom));
        const int h = std::max(1, static_cast<int>(current_format.pageheight * zoom));
        image_dc = std::make_unique<lorv::ImageDeviceContext>(lorv::create_bitmap(w, h, 32));
        BoxRecorder recorder(image_dc.get());
        ViewPlacement layout;
        layout.zoom = layout_zoom;
        ViewPlacement drawing;
        drawing.zoom = zoom;
        const int pages = paginate(recorder, layout);
        for (int p = 1; p <= pages; ++p) {
            recorder.page = p;
            draw_page(p, recorder, drawing);
        }
        return recorder.drawn;
    }

    // The score of the last run as the screen editor draws it: one line.
    Drawn draw_line()
    {
        image_dc = std::make_unique<lorv::ImageDeviceContext>(lorv::create_bitmap(3000, 600, 32));
        BoxRecorder recorder(image_dc.get());
        draw_continuous(recorder);
        return recorder.drawn;
    }

    // Two texts overprint when their inks share a pixel; neighbours that only
    // touch do not.
    static void expect_no_overprint(const Drawn& r)
    {
        const std::vector<TextBox>& t = r.texts;
        for (std::size_t i = 0; i < t.size(); ++i) {
            if (blank(t[i].text))
                continue;
            for (std::size_t j = i + 1; j < t.size(); ++j) {
                if (t[j].page != t[i].page || blank(t[j].text))
                    continue;
                const int across = overlap(t[i].box.left, t[i].box.right, t[j].box.left, t[j].box.right);
                const int down = overlap(t[i].box.top, t[i].box.bottom, t[j].box.top, t[j].box.bottom);
                EXPECT_FALSE(across > 0 && down > 0) << describe(t[i]) << " overprints " << describe(t[j]);
            }
        }
    }

    // No horizontal line crosses the ink of a fret number. Returns how many
    // fret numbers were looked at.
    static int expect_frets_not_struck(const Drawn& r, int fret_font_height)
    {
        int frets = 0;
        for (const TextBox& t : r.texts) {
            if (std::abs(t.font_height - fret_font_height) > 1 || !is_fret_text(t.text))
                continue;
            ++frets;
            for (const Segment& s : r.lines) {
                if (s.page != t.page || s.a.y != s.b.y)
                    continue;
                const bool inside_height = s.a.y >= t.box.top && s.a.y < t.box.bottom;
                const int across = overlap(std::min(s.a.x, s.b.x), std::max(s.a.x, s.b.x), t.box.left, t.box.right);
                EXPECT_FALSE(inside_height && across > 0)
                    << "line at y " << s.a.y << " from x " << s.a.x << " to " << s.b.x << " strikes " << describe(t);
            }
        }
        return frets;
    }

    // No horizontal or vertical stroke runs through the ink of a text whose
    // cell is height pixels high (one font). Returns how many such texts
    // were looked at.
    static int expect_texts_not_struck(const Drawn& r, int height)
    {
        int seen = 0;
        for (const TextBox& t : r.texts) {
            if (std::abs(t.font_height - height) > 1 || blank(t.text))
                continue;
            ++seen;
            for (const Segment& s : r.lines) {
                if (s.page != t.page)
                    continue;
                bool strikes = false;
                if (s.a.y == s.b.y)
                    strikes = s.a.y >= t.box.top && s.a.y < t.box.bottom &&
                        overlap(std::min(s.a.x, s.b.x), std::max(s.a.x, s.b.x), t.box.left, t.box.right) > 0;
                else if (s.a.x == s.b.x)
                    strikes = s.a.x >= t.box.left && s.a.x < t.box.right &&
                        overlap(std::min(s.a.y, s.b.y), std::max(s.a.y, s.b.y), t.box.top, t.box.bottom) > 0;
                EXPECT_FALSE(strikes) << "line from " << s.a.x << "," << s.a.y << " to " << s.b.x << "," << s.b.y
                                      << " strikes " << describe(t);
            }
        }
        return seen;
    }

    // No small filled shape (a flag; not the page's emblem) reaches into a
    // fret number. The shape's box holds its control points, so it is the
    // larger one.
    static void expect_frets_clear_of_shapes(const Drawn& r, int fret_font_height)
    {
        for (const TextBox& t : r.texts) {
            if (std::abs(t.font_height - fret_font_height) > 1 || !is_fret_text(t.text))
                continue;
            for (const PathBox& p : r.paths) {
                if (p.page != t.page || p.box.width() > 20 * t.box.height() || p.box.height() > 20 * t.box.height())
                    continue;
                const bool meet = overlap(p.box.left, p.box.right, t.box.left, t.box.right) > 0 &&
                    overlap(p.box.top, p.box.bottom, t.box.top, t.box.bottom) > 0;
                EXPECT_FALSE(meet) << "a shape from " << p.box.left << "," << p.box.top << " to " << p.box.right << ","
                                   << p.box.bottom << " reaches into " << describe(t);
            }
        }
    }

    // The cell height the graphics layer asks for the tablature font: the
    // page view draws the staves scaled by the format's scale.
    static int fret_font_height(float zoom)
    {
        return static_cast<int>(zoom * current_format.scale * current_format.tabfont.size);
    }

    std::unique_ptr<lorv::ImageDeviceContext> image_dc;
};

std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The tunes of a file, each from its "X:" line to the next.
std::vector<std::string> tunes_of(const std::string& text)
{
    std::vector<std::string> tunes;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("X:", 0) == 0)
            tunes.emplace_back();
        if (!tunes.empty())
            tunes.back() += line + "\n";
    }
    return tunes;
}

const char* const header = "X:1\nT:Case\nM:4/4\nL:1/8\nK:C\n";

// Each script printed one text over another, or struck a fret number through.
struct Case {
    const char* name;
    const char* body;
    bool tab;     // fret numbers are not struck through
    bool flags;   // and no flag reaches into one
};

const Case former_collisions[] = {
    {"syllables on eighths", "cdef gabc'|\nw:one two three four five six seven eight\n", false, false},
    {"long syllables on sixteenths",
     "L:1/16\nabcd efga bcde fgab|\nw:our knowledge, sense, and sight our knowledge, sense, and sight\n", false, false},
    {"syllables with hyphens", "cdef gabc'|\nw:el-e-ven twelve thir-teen-th fourteen\n", false, false},
    {"syllables and a tuplet under a down beam", "(3c'ba (3gfe d2 z2|\nw:one two three four five six seven\n", false,
     false},
    {"chord names on eighths", "\"A7sus4\"c\"D\"d \"Bbdim\"e\"C#m7b5\"f \"F#7\"g\"Ebmaj7\"a \"G\"b\"Am\"c'|\n", false,
     false},
    {"two-line chord names", "\"Am\\nC7\"c\"Dm7\\nG9\"d \"Bbdim\\nE7\"e\"F\"f g4|\n", false, false},
    {"annotations above and below", "\"^Intro\"c\"^Verse\"d \"_slow\"e\"_fast\"f \"^rit.\"g\"^a tempo\"a b2|\n", false,
     false},
    {"lyrics in two verses",
     "cdef gabc'|\nw:one two three four five six seven eight\nw:nine ten eleven twelve thirteen fourteen fifteen "
     "sixteen\n",
     false, false},
    {"frets on every string", "V:1 style=tab\nf0 e0 d0 c0 b0 a0 f10 a12|[a0b1c0d2e3f0*4] [a3b3c0d0e2f3*4]|\n", true,
     true},
    {"lone eighths and sixteenths on string 6", "V:1 style=tab\nf0 z f12 z f3/ z/ f1/ z/ z2|f0*2 f10*2 z4|\n", true,
     true},
    {"graces before a note", "V:1 style=tab\nz2 {a0b2-H-}c2*2 {f3e2}d0*2 z2|\n", true, true},
    {"grace ties across strings and on one", "V:1 style=tab\n{a10-b12-}c2*2 {c3-}c5*2 {d7-e9-}f8*4|\n", true, true},
    {"the sign and a meter of two digits", "M:12/8\nV:1 style=tab\na0 b1 c2 d3 e0 f1 a2 b3 c0 d0 e0 f0|\n", true, true},
    {"dynamics under chord names", "\"F\"!p!F2 \"C7\"!f!c2 \"F\"!mf!a2 \"Dm\"!pp!d'2|\n", false, false},
    {"texts below one note over a lyric", "!@ddpiu!!@ddcresc.!c2 d2 !@ddsub.!!@ddp!!@dddim.!B2 A,2|\nw:la la la la\n",
     false, false},
    {"font codes in chord names", "\"$S'24'Cmaj7\"c\"D\"d \"$S'20'$F'Times New Roman'Bbdim\"e\"F\"f g4|\n", false,
     false},
};

TEST_F(TextCollisions, FormerCollisionsKeepTheirTextsApart)
{
    for (const Case& c : former_collisions) {
        SCOPED_TRACE(c.name);
        run(std::string(header) + c.body);
        for (const float zoom : {1.0f, 2.0f}) {
            SCOPED_TRACE(zoom);
            const Drawn r = draw_pages(zoom);
            ASSERT_FALSE(r.texts.empty());
            expect_no_overprint(r);
            if (c.tab) {
                EXPECT_GT(expect_frets_not_struck(r, fret_font_height(zoom)), 0) << "no fret number was seen";
                if (c.flags)
                    expect_frets_clear_of_shapes(r, fret_font_height(zoom));
            }
        }
        {
            SCOPED_TRACE("laid out at zoom 1, drawn at 4");
            expect_no_overprint(draw_pages_laid_out_at(1, 4));
        }
        SCOPED_TRACE("screen editing");
        const Drawn line = draw_line();
        ASSERT_FALSE(line.texts.empty());
        expect_no_overprint(line);
    }
}

// Strokes through texts: a tuplet number on a beam inside the staff had a
// staff line through its digit, and an ending's bracket ran through the chord
// names under it. Each case names the font whose texts are looked at.
struct StrokeCase {
    const char* name;
    const char* body;
    float (*font_size)();   // points, before the page's scale
};

const StrokeCase struck_texts[] = {
    {"tuplet numbers under and over beams", "(3c'ba (3gfe (3fga (3gab|(3DEF (3EFG (3GAB (3ABc|\n",
     [] { return 12.0f; }},
    {"ending brackets over chord names", "|:\"F\"F2 \"C\"c2|[1 \"Bb\"B2 \"C7\"c2:|[2 \"Gm\"G2 \"F\"F2|]\n",
     [] { return current_format.gchordfont.size; }},
    {"an open ending over two-line chord names", "\"F\"F2 c2|[1 \"Bb\\nGm\"B2 \"C7\\nA7\"c2\n",
     [] { return current_format.gchordfont.size; }},
};

TEST_F(TextCollisions, NoStrokeRunsThroughTupletNumbersOrChordNames)
{
    for (const StrokeCase& c : struck_texts) {
        SCOPED_TRACE(c.name);
        run(std::string(header) + c.body);
        for (const float zoom : {1.0f, 2.0f}) {
            SCOPED_TRACE(zoom);
            const int height = static_cast<int>(zoom * current_format.scale * c.font_size());
            EXPECT_GT(expect_texts_not_struck(draw_pages(zoom), height), 0) << "no text of the font was seen";
        }
        SCOPED_TRACE("screen editing");
        EXPECT_GT(expect_texts_not_struck(draw_line(), static_cast<int>(c.font_size())), 0)
            << "no text of the font was seen";
    }
}

bool segments_cross(lorv::Point a, lorv::Point b, lorv::Point c, lorv::Point d)
{
    const auto side = [](lorv::Point p, lorv::Point q, lorv::Point r) {
        const long long v =
            static_cast<long long>(q.x - p.x) * (r.y - p.y) - static_cast<long long>(q.y - p.y) * (r.x - p.x);
        return (v > 0) - (v < 0);
    };
    return side(a, b, c) * side(a, b, d) <= 0 && side(c, d, a) * side(c, d, b) <= 0 &&
        overlap(std::min(a.x, b.x), std::max(a.x, b.x) + 1, std::min(c.x, d.x), std::max(c.x, d.x) + 1) > 0 &&
        overlap(std::min(a.y, b.y), std::max(a.y, b.y) + 1, std::min(c.y, d.y), std::max(c.y, d.y) + 1) > 0;
}

// A stroke that comes within a pixel of a box is seen joined to it.
bool segment_meets_box(const Segment& s, lorv::Rect r)
{
    r = lorv::Rect{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
    const auto inside = [&r](lorv::Point p) {
        return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
    };
    if (inside(s.a) || inside(s.b))
        return true;
    const lorv::Point corners[] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    for (int k = 0; k < 4; ++k)
        if (segments_cross(s.a, s.b, corners[k], corners[(k + 1) % 4]))
            return true;
    return false;
}

// A hairpin over up stems and under chord names: its strokes (the only
// slanted straight strokes of these lines) neither meet nor touch a stem or a
// name.
// Under the staff it keeps under the down stems.
TEST_F(TextCollisions, HairpinsKeepClearOfStemsAndChordNames)
{
    const struct {
        const char* name;
        const char* body;
        const char* format;
    } cases[] = {
        {"diminuendo over up stems",
         "\"C\"A2 (>G A B>) A2|(>[GB]2 [FA]2>) (<[EG][FA][GB][Ac]<)|\"G\"(>GAGA>) \"D7\"A2 (<FA<)|\n", ""},
        {"hairpins under chord names", "\"Am\"(>A2 B2>) \"E\"(<G2 A2<)|\"C\"(>c2 \"G7\"d2>) z4|\n", ""},
        {"a hairpin under the staff", "\"G\"(>c'2 b2 a2>) g2|(<D2 C2<) E4|\n", "%%staffwedgeyshift -10\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run(std::string(c.format) + header + c.body);
        for (const bool page : {true, false}) {
            SCOPED_TRACE(page ? "page view" : "screen editing");
            const Drawn r = page ? draw_pages(2) : draw_line();
            const int name_height =
                static_cast<int>((page ? 2 * current_format.scale : 1.0f) * current_format.gchordfont.size);
            std::vector<Segment> slanted;
            for (const Segment& s : r.lines)
                if (s.a.x != s.b.x && s.a.y != s.b.y)
                    slanted.push_back(s);
            // Stems (and bar lines): upright strokes, drawn as lines or, snapped
            // to the pixel grid, as narrow boxes.
            std::vector<PathBox> stems;
            for (const Segment& v : r.lines)
                if (v.a.x == v.b.x && v.a.y != v.b.y)
                    stems.push_back(PathBox{
                        v.page, lorv::Rect{v.a.x, std::min(v.a.y, v.b.y), v.a.x + 1, std::max(v.a.y, v.b.y) + 1}});
            for (const PathBox& b : r.rects)
                if (b.box.height() > 3 * b.box.width())
                    stems.push_back(b);
            ASSERT_GE(slanted.size(), 4u) << "the hairpins are drawn";
            ASSERT_FALSE(stems.empty());
            int names = 0;
            for (const TextBox& t : r.texts)
                names += std::abs(t.font_height - name_height) <= 1 && !blank(t.text);
            EXPECT_GT(names, 0) << "no chord name was seen";
            for (const Segment& h : slanted) {
                for (const PathBox& v : stems)
                    EXPECT_FALSE(v.page == h.page && segment_meets_box(h, v.box))
                        << "hairpin stroke " << h.a.x << "," << h.a.y << " to " << h.b.x << "," << h.b.y
                        << " crosses the stroke " << v.box.left << "," << v.box.top << " to " << v.box.right << ","
                        << v.box.bottom;
                for (const TextBox& t : r.texts)
                    EXPECT_FALSE(t.page == h.page && std::abs(t.font_height - name_height) <= 1 && !blank(t.text) &&
                                 segment_meets_box(h, t.box))
                        << "hairpin stroke " << h.a.x << "," << h.a.y << " to " << h.b.x << "," << h.b.y
                        << " runs into " << describe(t);
            }
        }
    }
}

// A dynamic written as a decoration shows in the page view and in screen
// editing, under the chord name of its note.
TEST_F(TextCollisions, DynamicsShowInBothViewsUnderTheirChordNames)
{
    run(std::string(header) + "\"F\"!p!F4 \"C\"!f!c4|\n");
    for (const bool page : {true, false}) {
        SCOPED_TRACE(page ? "page view" : "screen editing");
        const Drawn r = page ? draw_pages(2) : draw_line();
        const TextBox* p = nullptr;
        const TextBox* f = nullptr;
        for (const TextBox& t : r.texts) {
            if (t.text == "p")
                p = &t;
            if (t.text == "F")
                f = &t;
        }
        ASSERT_NE(p, nullptr) << "the dynamic is drawn";
        ASSERT_NE(f, nullptr);
        EXPECT_LE(p->box.top > f->box.bottom ? 0 : f->box.bottom - p->box.top, 0)
            << describe(*f) << " over " << describe(*p);
        expect_no_overprint(r);
    }
}

// Where nothing collided the texts stay where they were: a syllable centred
// under its note, a chord name indented by 0.4 of its width.
TEST_F(TextCollisions, TextsWithRoomKeepTheirPlaces)
{
    run(std::string(header) + "\"C\"c4 \"G\"g4|\nw:la lo\n");
    const Drawn r = draw_pages(2);
    std::vector<TextBox> words, chords;
    for (const TextBox& t : r.texts) {
        if (t.text == "la" || t.text == "lo")
            words.push_back(t);
        if (t.text == "C" || t.text == "G")
            chords.push_back(t);
    }
    ASSERT_EQ(words.size(), 2u);
    ASSERT_EQ(chords.size(), 2u);
    // The chord name starts 0.4 of its width before its note; the syllable is
    // centred on the same note.
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const float note_x = chords[k].box.left + 0.4f * chords[k].box.width();
        EXPECT_NEAR(0.5f * (words[k].box.left + words[k].box.right), note_x, 2.0f);
    }
    // Far apart: the notes take the room their lengths give them, not more.
    EXPECT_GT(words[1].box.left - words[0].box.right, 40);
}

TEST_F(TextCollisions, FixturesDrawNoTextOverAnother)
{
    const std::filesystem::path data(LORV_TEST_DATA);
    for (const char* file :
         {"render/staff_symbols.abc", "render/systems.abc", "render/two_voices.abc", "marks/marks.abc",
          "jianpu/features.abc", "jianpu/jasmine.abc", "tab/standard.abc", "tab/styles.abc"}) {
        SCOPED_TRACE(file);
        const std::string text = read_file(data / file);
        ASSERT_FALSE(text.empty());
        run(text);
        const Drawn r = draw_pages(1.5f);
        ASSERT_FALSE(r.texts.empty());
        expect_no_overprint(r);
        if (std::string(file).rfind("tab/", 0) == 0) {
            EXPECT_GT(expect_frets_not_struck(r, fret_font_height(1.5f)), 0) << "no fret number was seen";
        }
    }
}

TEST_F(TextCollisions, CorpusTunesDrawNoTextOverAnother)
{
    const std::filesystem::path root = std::filesystem::path(LORV_CORPUS) / "abc";
    if (!std::filesystem::exists(root))
        GTEST_SKIP() << "no corpus at " << root;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().extension() == ".abc")
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    // Every seventh tune of every file: chord names, annotations, tuplets and
    // bar numbers of a few hundred real tunes.
    for (const std::filesystem::path& file : files) {
        const std::vector<std::string> tunes = tunes_of(read_file(file));
        for (std::size_t k = 0; k < tunes.size(); k += 7) {
            SCOPED_TRACE(file.filename().string() + " tune " + std::to_string(k + 1));
            run(tunes[k]);
            expect_no_overprint(draw_pages(1));
        }
    }
}

}   // namespace
