// Width pieces shared by the staff and jianpu width passes.
#include "render/side_widths.h"

#include <algorithm>
#include <string>

#include "notation/engine_flags.h"
#include "notation/text_measure.h"
#include "notation/user_decorations.h"
#include "render/geometry.h"
#include "render/graphics.h"
#include "render/staff_texts.h"
#include "render/text_measure_cache.h"

namespace {

// Bar widths by kind: no line, single, double, left repeat, right repeat,
// double repeat, thick-thin, thin-thick, invisible, dashed.
constexpr float bar_left_width[bar_kind_count] = {0, 3, 7, 3, 12, 12, 3, 9, 0, 3};
// Indexed like the left table: a left repeat (3) takes 3 on the left and 12 on the right, a right
// repeat (4) the reverse.
constexpr float bar_right_width[bar_kind_count] = {0, 3, 4, 12, 3, 12, 9, 3, 0, 3};

bool same_font(const FontSpec& a, const FontSpec& b)
{
    return std::strcmp(a.face, b.face) == 0 && a.size == b.size && a.italic == b.italic && a.weight == b.weight &&
        a.underline == b.underline;
}

// A font with the fields that a "$" prefix sets.
FontSpec merged_font(const FontSpec& base, const FontSpec& partial)
{
    FontSpec spec = base;
    if (partial.face[0] != '\0')
        std::memcpy(spec.face, partial.face, sizeof spec.face);
    if (partial.size >= 0)
        spec.size = partial.size;
    if (partial.italic >= 0)
        spec.italic = partial.italic;
    if (partial.weight >= 0)
        spec.weight = partial.weight;
    if (partial.underline >= 0)
        spec.underline = partial.underline;
    return spec;
}

FontSpec merged_jianpu_font(const FontSpec& partial) { return merged_font(current_format.jianpufont, partial); }

// get_lyric_syllable without the copy: the width pass reads every note's.
std::string_view stored_syllable(int voice, int lyric_line, int note)
{
    if (voice < 0 || lyric_line < 0 || note < 0 || static_cast<std::size_t>(voice) >= lyrics_store.size())
        return {};
    const VoiceLyrics& lines = lyrics_store[static_cast<std::size_t>(voice)];
    if (static_cast<std::size_t>(lyric_line) >= lines.size())
        return {};
    const LyricLine& line = lines[static_cast<std::size_t>(lyric_line)];
    if (static_cast<std::size_t>(note) >= line.size())
        return {};
    return line[static_cast<std::size_t>(note)];
}

}   // namespace

FontMeasure::FontMeasure() = default;

FontMeasure::~FontMeasure()
{
    if (saved_)
        ps_grestore();
}

float FontMeasure::units(const FontSpec& spec, std::string_view text)
{
    // A kept width needs no font selected: the font this class selected last
    // stays the device's, as current_ says.
    const bool keep = measured_texts_usable();
    if (keep)
        if (const TextFigures* kept = find_measured_text(TextMeasure::units, spec, text))
            return kept->first;
    use(spec);
    float w = 0;
    text_width(text, nullptr, w, nullptr, false, true);
    if (keep)
        keep_measured_text(TextMeasure::units, spec, text, TextFigures{w, 0});
    return w;
}

// Returns the width of the widest piece, not the sum, since the pieces stand on separate lines.
// Empty text gives 0.
float FontMeasure::split_units(const FontSpec& spec, std::string_view text)
{
    use(spec);
    float widest = 0;
    std::size_t start = 0;
    while (true) {
        // The break is the two characters backslash and n, not a newline character, which is why
        // the next piece starts 2 further on. After a break at the very end, start equals the
        // text's length; that yields one empty piece and ends the loop.
        const std::size_t stop = text.find("\\n", start);
        const std::string_view piece =
            stop == std::string_view::npos ? text.substr(start) : text.substr(start, stop - start);
        float w = 0;
        // Read as unsigned so that bytes above 127 do not reach char_width as negative codes where
        // char is signed.
        for (unsigned char c : piece)
            w += char_width(c, true);
        widest = std::max(widest, w);
        if (stop == std::string_view::npos)
            return widest;
        start = stop + 2;
    }
}

void FontMeasure::use(const FontSpec& spec)
{
    if (selected_ && same_font(current_, spec))
        return;
    // Saved at the first font selected: a pass whose widths were all kept
    // selects none, and restoring a state makes its font again.
    if (!saved_) {
        ps_gsave();
        saved_ = true;
    }
    ps_setfont_spec(spec);
    current_ = spec;
    selected_ = true;
}

// Types without a case here, and bars of a kind outside the tables, leave wl and wr untouched, so
// the caller must have set them first.
void set_plain_widths(const SymbolRecord& s, float& wl, float& wr)
{
    switch (s.type) {
    case HIDDEN:
        wl = wr = 0.5f * static_cast<float>(s.value_a);
        break;
    case STAFF_END:
        wl = 0.5f * static_cast<float>(s.value_a);
        wr = 0;
        break;
    case TIMESIG:
        // Grows with the length of the text: "3/4" has 3 characters, giving 16 on the left and 20
        // on the right.
        wl = 4.0f * static_cast<float>(text_of(s).size()) + 4;
        wr = wl + 4;
        break;
    case BAR:
        if (s.value_a >= 0 && s.value_a < bar_kind_count) {
            wl = bar_left_width[s.value_a];
            wr = bar_right_width[s.value_a];
        }
        break;
    default:
        break;
    }
}

void store_widths(SymbolRecord& s, float wl, float wr)
{
    s.left_width = wl;
    s.right_width = wr;
    s.pl = s.xl = wl;
    s.pr = s.xr = wr;
}

void add_slide_widths(const SymbolRecord& s, float& wl)
{
    const SymbolDecorations& d = s.decorations;
    // The stored count is held to the size of the code array, so the loop cannot run past it.
    const int count = std::clamp(d.count, 0, static_cast<int>(d.codes.size()));
    for (int k = 0; k < count; ++k)
        if (d.codes[k] == 3)
            wl += 10;
}

void add_decoration_widths(const SymbolRecord& s, float paren_width, float user_scale, FontMeasure& fonts, float& wl,
                           float& wr)
{
    const SymbolDecorations& d = s.decorations;
    const int count = std::clamp(d.count, 0, static_cast<int>(d.codes.size()));
    for (int k = 0; k < count; ++k) {
        const int code = d.codes[k];
        if (code == 500) {
            const std::string text = k < static_cast<int>(d.texts.size()) ? d.texts[k] : std::string();
            std::string rest;
            int direction = 0;
            float dx = 0;
            float dy = 0;
            parse_placement_prefix(text, &rest, direction, dx, dy);
            FontSpec partial;
            bool has_font = false;
            parse_font_prefix(rest, nullptr, partial, has_font);
            // The codes apply over the jianpu font.
            const FontSpec spec = has_font ? merged_jianpu_font(partial) : current_format.jianpufont;
            const float w = fonts.width(spec, rest);
            if (direction == 3)
                wl += w - dx;
            else if (direction == 1)
                wr += w + dx;
        } else if (code == 13) {
            wl += paren_width;
        } else if (code == 14) {
            wr += paren_width;
        } else if (code >= 16) {
            const int index = code - 16;
            if (index >= user_decoration_count || index >= user_decoration_capacity)
                continue;
            const UserDecoration& u = user_decorations[index];
            if (u.position == 3)
                wl += static_cast<float>(u.width) * user_scale;
            else if (u.position == 1)
                wr += static_cast<float>(u.width) * user_scale;
        }
    }
}

void add_chord_text_widths(const std::vector<SymbolRecord>& symbols, int i, int end, float size, FontMeasure& fonts,
                           float& wl, float& wr)
{
    const SymbolRecord& s = symbols[i];
    if (!has_text(s))
        return;
    if (i > 0 && symbols[i - 1].type == BAR && symbols[i - 1].value_b != 0)
        wl = std::max(wl, 18.0f);
    std::string shown;
    FontSpec partial;
    bool has_font = false;
    parse_font_prefix(text_of(s), &shown, partial, has_font);
    // Outside the page view the text is shown in the font its "$" codes
    // select: it is measured in that font.
    const bool own_font = has_font && output_mode != OutputMode::paged;
    const FontSpec font = own_font ? merged_font(current_format.gchordfont, partial) : current_format.gchordfont;
    const float base_size = current_format.gchordfont.size;
    const float shown_size = own_font && font.size > 0 && base_size > 0 ? size * font.size / base_size : size;
    const float w =
        shown.find("\\n") != std::string::npos ? fonts.split_units(font, shown) : fonts.units(font, text_of(s));
    const float total = w * shown_size * 1.05f;
    const float left = std::min(0.4f * total, 8.0f);
    // Neighbouring chord texts keep a gap as wide as a blank between them.
    const float half_gap = 0.125f * size;
    // A neighbour's decorations stand at the height of the text too.
    const auto takes_room = [](const SymbolRecord& t) { return has_text(t) || t.decorations.count > 0; };
    const int p = prev_note_or_rest(i, symbols);
    if (p > 0 && takes_room(symbols[p]))
        wl = std::max(wl, left + half_gap);
    const int n = next_note_or_rest(i, end, symbols);
    if (n > 0 && takes_room(symbols[n]))
        wr = std::max(wr, total - left + half_gap);
}

void add_lyric_widths(int voice, int note_ordinal, FontMeasure& fonts, float& wl, float& wr)
{
    if (!is_voice_index(voice))
        return;
    const FontSpec& font = current_format.vocalfont;
    const bool keep = measured_texts_usable();
    // Each side as the lyrics drawing places the syllable, with the gap that
    // neighbouring syllables keep.
    for (int u = 0; u < voice_table[voice].verse_count; ++u) {
        const std::string_view syllable = stored_syllable(voice, u, note_ordinal);
        if (syllable.empty())
            continue;
        const TextFigures* kept = keep ? find_measured_text(TextMeasure::lyric_room, font, syllable) : nullptr;
        TextFigures room = kept ? *kept : TextFigures{};
        if (!kept) {
            fonts.select(font);   // lyric_syllable_room measures in the current font
            lyric_syllable_room(syllable, font.size, room.first, room.second);
            if (keep)
                keep_measured_text(TextMeasure::lyric_room, font, syllable, room);
        }
        wl = std::max(wl, room.first);
        wr = std::max(wr, room.second);
    }
}
