// Bar labels and numbers, guitar-chord texts and lyrics of a staff line (see
// staff_texts.h).
#include "render/staff_texts.h"

#include <algorithm>
#include <cstdio>

#include "notation/engine_flags.h"
#include "notation/format.h"
#include "notation/score.h"
#include "notation/text_measure.h"
#include "render/beams.h"
#include "render/glyphs.h"
#include "render/graphics.h"
#include "render/staff_draw.h"

namespace {

// The parameter is unsigned because bytes 129 to 131 would be negative in a signed char and miss
// the range.
bool is_marker(unsigned char c) { return c >= gchord_sharp_byte && c <= gchord_natural_byte; }

// Bytes of the character at i: a marker byte stands alone, any other byte with
// the high bit set opens a two-byte character.
std::size_t char_size(std::string_view text, std::size_t i)
{
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80 || is_marker(c))
        return 1;
    // A high byte at the very end counts as one byte, so a text cut inside a character does not
    // send the index past its end.
    return i + 1 < text.size() ? 2 : 1;
}

int line_count() { return static_cast<int>(line_symbols.size()); }

// The drawn range cut to the line.
bool drawn_range(int& first, int& last)
{
    // draw_first and draw_last may reach beyond the line. With no symbols last becomes -1 and the
    // result is false, so callers must test it before they index line_symbols.
    first = std::max(draw_first, 0);
    last = std::min(draw_last, line_count() - 1);
    return first <= last;
}

// Width of a text in the current device font, in user units.
float device_width(std::string_view text)
{
    // Without a device, or with a zero divisor, the width is 0 and the current point simply does
    // not advance.
    if (!graphics.dc || graphics.scale_x == 0 || graphics.zoom == 0)
        return 0;
    return static_cast<float>(graphics.dc->text_extent(text).cx) / graphics.scale_x / graphics.zoom;
}

// ps_show leaves the current point where it was; the pieces of one text
// follow each other, so the point moves on by what was shown.
void show_piece(std::string_view piece)
{
    if (piece.empty())
        return;
    ps_show(piece);
    ps_rmoveto(device_width(piece), 0);
}

// For its scope, the font that a text's "$" codes select, as the text shows
// use it outside the page view (which ignores the codes); rest() is the text
// without the codes, its escapes decoded. A text is measured in the font it
// is shown in, or it overprints its neighbours.
class PrefixFont {
public:
    explicit PrefixFont(std::string_view text)
    {
        FontSpec partial;
        bool has_font = false;
        parse_font_prefix(text, &rest_, partial, has_font);
        if (!has_font || output_mode == OutputMode::paged)
            return;
        outer_spec_ = graphics.font_spec;
        outer_size_ = graphics.font_size;
        const int ignored_before = graphics.ignored_saves;
        ps_gsave();
        refused_ = graphics.ignored_saves != ignored_before;
        ps_merge_font_spec(partial);
        ps_setfont_spec(graphics.font_spec);
        applied_ = true;
    }
    ~PrefixFont()
    {
        if (!applied_)
            return;
        ps_grestore();
        // A refused save restores nothing; the outer font goes back by hand.
        if (refused_) {
            ps_setfont_spec(outer_spec_);
            graphics.font_size = outer_size_;
        }
    }
    PrefixFont(const PrefixFont&) = delete;
    PrefixFont& operator=(const PrefixFont&) = delete;
    const std::string& rest() const { return rest_; }

private:
    std::string rest_;
    FontSpec outer_spec_;
    float outer_size_ = 0;
    bool applied_ = false, refused_ = false;
};

}   // namespace

bool ends_in_half_char(std::string_view text, int length)
{
    // A negative length counts as 0 and one beyond the text is cut to its size.
    const std::size_t n = std::min<std::size_t>(length < 0 ? 0 : static_cast<std::size_t>(length), text.size());
    std::size_t i = 0;
    // The walk has to start at the front, because a second byte can look like a plain letter. With
    // a high byte first, length 1 takes i to 2 and gives true, while length 2 gives false. Unlike
    // in char_size, marker bytes count as double-byte here.
    while (i < n)
        i += static_cast<unsigned char>(text[i]) >= 0x80 ? 2 : 1;
    return i > n;
}

void lyric_syllable_room(std::string_view syllable, float size, float& left, float& right)
{
    left = right = 0;
    std::string t(syllable);
    const int length = static_cast<int>(t.size());
    bool hyphen = false;
    // A closing '^' asks for a hyphen after the syllable. A lone '^' is kept as text for the test
    // below, and a '^' that is the second byte of a double-byte character is no mark.
    if (length > 1 && t.back() == '^' && !ends_in_half_char(t, length - 1)) {
        t.pop_back();
        hyphen = true;
    }
    if (t.empty() || t == "_" || t == "^" || t == " ")
        return;
    std::string shown;
    float core = 0, lead = 0, whole = 0;
    // The first call yields the core width, the lead before it and the text to show; the second
    // measures that whole text. The widths are per point of font size, hence the factor size
    // below.
    text_width(t, &shown, core, &lead, true, true);
    text_width(shown, nullptr, whole, nullptr, false, true);
    left = size * (core / 2 + lead);
    // Left and right together make up the whole width. With size 10, core 2, lead 0.5 and whole
    // 2.7, left is 15 and right is 27 - 15 = 12.
    right = std::max(size * whole - left, 0.0f);
    if (hyphen) {
        float hyphen_width = 0;
        text_width("-", nullptr, hyphen_width, nullptr, false, true);
        // The hyphen brings a full gap of its own besides the half gap added below. At size 12
        // that is the hyphen's width plus 3 plus 1.5.
        right += size * hyphen_width + lyric_gap(size);
    }
    // Latin letters meet their neighbours with no room between them; a
    // double-byte character carries its own.
    const float half_gap = 0.5f * lyric_gap(size);
    if (!shown.empty() && static_cast<unsigned char>(shown.front()) < 0x80)
        left += half_gap;
    const int n = static_cast<int>(shown.size());
    // A last byte below 0x80 may still be the second half of a double-byte character, so the byte
    // alone does not decide.
    const bool last_single =
        n > 0 && static_cast<unsigned char>(shown.back()) < 0x80 && !ends_in_half_char(shown, n - 1);
    if (hyphen || last_single)
        right += half_gap;
}

float lowest_under_notes()
{
    int first = 0, last = -1;
    if (!drawn_range(first, last) || !is_voice_index(current_voice) || voice_table[current_voice].style != STYLE_STAFF)
        return 0;
    float lowest = 0;
    for (int i = first; i <= last; ++i) {
        const SymbolRecord& s = line_symbols[i];
        if (s.type != NOTE || s.stem != -1)
            continue;
        lowest = std::min(lowest, s.stem_end);
        // A tuplet numbered on its down beam: the number hangs under the
        // beam (and the staff), which is lowest at one of the tuplet's ends.
        if (s.tuplet_r < 1 || (s.beam_start && s.beam_end))
            continue;
        const int tail = std::min(i + s.tuplet_r - 1, last);
        bool one_group = true;
        for (int k = i; k < tail && one_group; ++k)
            one_group = !line_symbols[k].beam_end;
        if (!one_group)
            continue;
        float beam_low = s.stem_end;
        for (int k = i; k <= tail; ++k)
            if (line_symbols[k].type == NOTE && line_symbols[k].stem == -1)
                beam_low = std::min(beam_low, line_symbols[k].stem_end);
        lowest = std::min(lowest, beam_tuplet_number_y(-1, beam_low));
    }
    return lowest;
}

std::vector<std::string> split_gchord_lines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0, i = 0;
    while (i < text.size()) {
        // Once seven lines are stored no further split is made, which leaves the eighth place for
        // the rest of the text. Two separators in a row give an empty line between them, and an
        // empty text gives one empty line, so the result has at least one entry.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n' &&
            static_cast<int>(lines.size()) < gchord_line_capacity - 1) {
            lines.emplace_back(text.substr(start, i - start));
            i += 2;
            start = i;
            continue;
        }
        i += char_size(text, i);
    }
    lines.emplace_back(text.substr(start));
    return lines;
}

void draw_text_with_accidentals(std::string_view raw, float x, float y)
{
    if (measure_only)
        return;
    // The font of the text's "$" codes holds for all of it, signs included;
    // a sign written as an escape ("\129") is a sign too.
    const PrefixFont font(raw);
    const std::string_view text = font.rest();
    ps_moveto(x, y);
    std::size_t start = 0, i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!is_marker(c)) {
            i += char_size(text, i);
            continue;
        }
        show_piece(text.substr(start, i - start));
        if (c == gchord_sharp_byte)
            draw_text_sharp();
        else if (c == gchord_flat_byte)
            draw_text_flat();
        else
            draw_text_natural();
        ++i;
        start = i;
    }
    show_piece(text.substr(start));
}

void draw_bar_numbers() { draw_bar_numbers_at(32, 38); }

void draw_bar_numbers_at(float y, float start_y)
{
    int first = 0, last = -1;
    if (!drawn_range(first, last) || measure_only)
        return;
    // A negative value prints no numbers, 0 prints only the one that opens the line, and a
    // positive value prints its multiples: with 5, bars 5, 10, 15 and so on.
    const int every = current_format.barnumbers;
    bool font_set = false;
    // The font is selected at the first text drawn, so a line with neither labels nor numbers
    // leaves the current font alone.
    auto select_font = [&font_set] {
        if (!font_set)
            ps_setfont_spec(current_format.barlabelfont);
        font_set = true;
    };
    bool music_met = false;
    for (int i = first; i <= last; ++i) {
        const SymbolRecord& s = line_symbols[i];
        if (s.type == NOTE || s.type == REST)
            music_met = true;
        if (s.type != BAR)
            continue;
        const bool labelled = s.text[0] != '\0';
        if (labelled) {
            select_font();
            ps_moveto(s.x, y);
            ps_cshow(s.text);
        }
        const int number = s.value_d;
        // compute_symbol_times stores 0 in a bar that does not complete a measure, so such a bar
        // shows its label at most.
        if (number == 0 || every < 0)
            continue;
        char digits[16];
        std::snprintf(digits, sizeof digits, "%d", number);
        if (every > 0) {
            // A label and a counted number would share the same spot, so the label wins.
            if (number % every == 0 && !labelled) {
                select_font();
                ps_moveto(s.x, y);
                ps_cshow(digits);
            }
        } else if (!music_met) {
            // The number of the bar that opens the line, at the line's start.
            select_font();
            ps_moveto(0, start_y);
            ps_rshow(digits);
        }
    }
}

namespace {

// Widths in points, each line in the font it is shown in; the chord font is
// the current one.
float gchord_text_width(const std::vector<std::string>& lines)
{
    float w = 0;
    for (const std::string& line : lines) {
        const PrefixFont font(line);
        float lw = 0;
        text_width(line, nullptr, lw, nullptr, false, true);
        w = std::max(w, lw * graphics.font_size);
    }
    return w;
}

}   // namespace

bool gchord_text_box(const SymbolRecord& s, float& left, float& right, float& bottom, float& top)
{
    if ((s.type != NOTE && s.type != REST) || s.text[0] == '\0')
        return false;
    std::string_view text = s.text;
    if (annotation_below(text))
        return false;
    const std::vector<std::string> lines = split_gchord_lines(text);
    ps_gsave();
    ps_setfont_spec(current_format.gchordfont);
    const float w = gchord_text_width(lines);
    ps_grestore();
    const float size = current_format.gchordfont.size;
    left = s.x - std::min(0.4f * w, 8.0f);
    right = left + w;
    // Descenders reach under the base by about a quarter of the size.
    bottom = s.gchord_base - 0.25f * size;
    top = s.gchord_base + static_cast<float>(lines.size()) * size;
    return true;
}

void draw_gchord_texts()
{
    int first = 0, last = -1;
    if (!drawn_range(first, last) || measure_only)
        return;
    ps_setfont_spec(current_format.gchordfont);
    const float size = current_format.gchordfont.size;
    for (int i = first; i <= last; ++i) {
        const SymbolRecord& s = line_symbols[i];
        if ((s.type != NOTE && s.type != REST) || s.text[0] == '\0')
            continue;
        std::string_view text = s.text;
        if (annotation_below(text))
            continue;
        const std::vector<std::string> lines = split_gchord_lines(text);
        const float indent = std::min(0.4f * gchord_text_width(lines), 8.0f);
        const int n = static_cast<int>(lines.size());
        for (int k = 0; k < n; ++k)
            draw_text_with_accidentals(lines[k], s.x - indent, s.gchord_base + (n - 1 - k) * size);
    }
}

bool annotation_below(std::string_view& text)
{
    if (text.empty() || (text[0] != '^' && text[0] != '_'))
        return false;
    const bool below = text[0] == '_';
    text.remove_prefix(1);
    return below;
}

void draw_below_annotations(float& note_bottom)
{
    int first = 0, last = -1;
    if (!drawn_range(first, last))
        return;
    const float size = current_format.gchordfont.size;
    // Under the heads and what hangs under them, one line for all.
    float base = note_bottom;
    const float lowest = lowest_under_notes();
    if (lowest < 0)
        base = std::min(base, lowest - 2);
    base -= size;
    bool any = false;
    for (int i = first; i <= last; ++i) {
        const SymbolRecord& s = line_symbols[i];
        if (s.type != NOTE && s.type != REST)
            continue;
        std::string_view text = s.text;
        if (!annotation_below(text) || text.empty())
            continue;
        if (!any)
            ps_setfont_spec(current_format.gchordfont);
        any = true;
        const PrefixFont font(text);
        float w = 0;
        text_width(text, nullptr, w, nullptr, false, true);
        draw_text_with_accidentals(text, s.x - std::min(0.4f * w * graphics.font_size, 8.0f), base);
    }
    if (any)
        note_bottom = std::min(note_bottom, base - 0.3f * size);
}

void draw_lyrics(int line_count_wanted, float note_bottom, float below, float& bottom_out)
{
    // verse_y holds the first ten lines; further lines are neither placed nor drawn.
    const int lines = std::min(line_count_wanted, verse_y_count);
    // On this return bottom_out keeps the caller's value, so it has to be set before the call.
    if (lines <= 0 || !is_voice_index(current_voice))
        return;
    const float size = current_format.vocalfont.size;
    const float step = current_format.vocalsep * size;
    // Nothing drawn under the notes may reach into the first lyric line.
    const float lowest = lowest_under_notes();
    if (lowest < 0)
        note_bottom = std::min(note_bottom, lowest - 2);
    // The first line takes the lower of two limits. With vocalspace 20, size 12 and note_bottom -5
    // it is at -20; a stem down to -25 makes note_bottom -27 and moves the line to -39.
    const float y0 = std::min(-current_format.vocalspace, note_bottom - size);
    VoiceRecord& voice = voice_table[current_voice];
    // The heights are stored before the measure_only return, so a measuring pass fills them as
    // well.
    for (int l = 0; l < lines; ++l)
        voice.verse_y[l] = y0 - l * step;
    bottom_out = voice.verse_y[lines - 1] - below;
    if (measure_only)
        return;

    int first = 0, last = -1;
    if (!drawn_range(first, last))
        return;
    ps_setfont_spec(current_format.vocalfont);
    float hyphen_width = 0;
    text_width("-", nullptr, hyphen_width, nullptr, false, true);
    hyphen_width *= size;

    for (int l = 0; l < lines; ++l) {
        const float y = voice.verse_y[l];
        // The count restarts for each lyric line, so that all lines match their syllables to the
        // same notes.
        int note = lyric_note_counter_start();
        // A hyphen stays pending until the next syllable is known, because its place depends on
        // both. e is the right end of the last text, and its negative start value tells that
        // nothing has been placed yet.
        bool pending = false;
        float e = -10;
        float last_width = 0;
        for (int i = first; i <= last; ++i) {
            const SymbolRecord& s = line_symbols[i];
            if (s.type == NOTE)
                ++note;
            if (s.voice < 0)
                continue;
            std::string t = get_lyric_syllable(s.voice, l, note);
            if (t.empty())
                continue;
            if (pending) {
                float tw = 0, lw = 0;
                text_width(t, nullptr, tw, &lw, true, true);
                // The hyphen is centred between the last text and the core of the next. With e at
                // 40, the core starting at 60 and a hyphen 4 wide, it starts at 40 + 10 - 2 = 48.
                ps_hyphen_at(e + (s.x - tw * size / 2 - e) / 2 - hyphen_width / 2, y);
                pending = false;
            }
            const int length = static_cast<int>(t.size());
            // This must stay the same test as in lyric_syllable_room, or the room reserved would
            // not fit what is drawn.
            if (length > 1 && t.back() == '^' && !ends_in_half_char(t, length - 1)) {
                t.pop_back();
                pending = true;
            }
            if (t == "_") {
                // With no syllable placed before it on this line, e is taken from the right edge
                // of the symbol before; i > 0 keeps the index inside the line.
                if (e < 0)
                    e = i > 0 ? line_symbols[i - 1].x + line_symbols[i - 1].right_width : s.x;
                continue;
            }
            if (t == "^") {
                ps_hyphen_at(s.x, y);
                e = s.x + last_width * size;
                continue;
            }
            std::string shown;
            float tw = 0, lw = 0;
            text_width(t, &shown, tw, &lw, true, true);
            last_width = tw;
            // Half the core plus the lead puts the core's middle on the note, so leading
            // punctuation hangs out to the left.
            const float left = s.x - size * (tw / 2 + lw);
            if (shown != " ")
                ps_show_at(left, y, shown);
            e = left + tw * size;
        }
        // No syllable follows to centre against, so the hyphen goes a fixed 5 behind the last
        // text.
        if (pending)
            ps_hyphen_at(e + 5, y);
    }
}
