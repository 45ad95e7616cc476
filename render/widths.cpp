// Note-width curves and the left/right widths of staff and tablature symbols.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "notation/engine_setup.h"
#include "notation/format.h"
#include "notation/text_measure.h"
#include "notation/user_decorations.h"
#include "platform/console.h"
#include "render/geometry.h"
#include "render/geometry_range.h"
#include "render/graphics.h"

namespace {

// The quadratic through (0, a0), (1/2, a5), (1, a1), divided by its value at
// a quarter note.
float width_curve(float duration, float a0, float a5, float a1)
{
    const float t = duration * 0.0052083335f;
    const float e = 2 * (a0 + a1 - 2 * a5);
    const float f = a1 - a0 - e;
    const float quarter = a0 + f * 0.25f + e * 0.0625f;
    if (quarter == 0)
        return 1;   // spacing constants not set yet
    return (a0 + t * (f + e * t)) / quarter;
}

}  // namespace

float note_width_curve(float duration)
{
    const SpacingStyle& st = spacing_style;
    return width_curve(duration, st.f0p, st.f5p, st.f1p);
}

float note_stretch_curve(float duration)
{
    const SpacingStyle& st = spacing_style;
    return width_curve(duration, st.f0x, st.f5x, st.f1x);
}

namespace {

// Texts are measured in the font they are drawn in. The pass keeps one saved
// state and selects a font only when the next text needs another one.
class FontMeasure {
public:
    FontMeasure() { ps_gsave(); }
    ~FontMeasure() { ps_grestore(); }
    FontMeasure(const FontMeasure&) = delete;
    FontMeasure& operator=(const FontMeasure&) = delete;

    // Width of text (its "$" codes not applied) in units of the font size.
    float units(const FontSpec& spec, std::string_view text)
    {
        use(spec);
        float w = 0;
        text_width(text, nullptr, w, nullptr, false, true);
        return w;
    }
    // The same in points.
    float width(const FontSpec& spec, std::string_view text) { return units(spec, text) * spec.size; }
    // Widest of the pieces of text split at the two characters "\n", each
    // the sum of its characters' widths, in units of the font size.
    float split_units(const FontSpec& spec, std::string_view text)
    {
        use(spec);
        float widest = 0;
        std::size_t start = 0;
        while (true) {
            const std::size_t stop = text.find("\\n", start);
            const std::string_view piece =
                stop == std::string_view::npos ? text.substr(start) : text.substr(start, stop - start);
            float w = 0;
            for (unsigned char c : piece)
                w += char_width(c, true);
            widest = std::max(widest, w);
            if (stop == std::string_view::npos)
                return widest;
            start = stop + 2;
        }
    }

private:
    void use(const FontSpec& spec)
    {
        if (selected_ && same_font(current_, spec))
            return;
        ps_setfont_spec(spec);
        current_ = spec;
        selected_ = true;
    }
    static bool same_font(const FontSpec& a, const FontSpec& b)
    {
        return std::strcmp(a.face, b.face) == 0 && a.size == b.size && a.italic == b.italic &&
               a.weight == b.weight && a.underline == b.underline;
    }
    FontSpec current_;
    bool selected_ = false;
};

// Bar widths by kind: no line, single, double, left repeat, right repeat,
// double repeat, thick-thin, thin-thick, invisible, dashed.
constexpr float bar_left_width[bar_kind_count] = {0, 3, 7, 3, 12, 12, 3, 9, 0, 3};
constexpr float bar_right_width[bar_kind_count] = {0, 3, 4, 12, 3, 12, 9, 3, 0, 3};

bool has_text(const SymbolRecord& s) { return s.text[0] != '\0'; }

// The text field, never read past its capacity.
std::string_view text_of(const SymbolRecord& s) { return {s.text, strnlen(s.text, sizeof s.text)}; }

int first_selected_voice_index()
{
    for (int v = 0; v < voice_count && v < voice_capacity; ++v)
        if (voice_table[v].selected)
            return v;
    return -1;
}

bool every_selected_voice_is_tab()
{
    for (int v = 0; v < voice_count && v < voice_capacity; ++v)
        if (voice_table[v].selected && voice_table[v].style != STYLE_TAB)
            return false;
    return true;
}

// Widths that the decorations of a note, rest or bar add at its sides.
void add_decoration_widths(const SymbolRecord& s, float paren_width, FontMeasure& fonts, float& wl,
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
            FontSpec spec = current_format.jianpufont;
            if (has_font) {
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
            }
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
                wl += static_cast<float>(u.width);
            else if (u.position == 1)
                wr += static_cast<float>(u.width);
        }
    }
}

// Room for a bar number or label over a bar.
void add_bar_label_widths(const std::vector<SymbolRecord>& symbols, int i, int end, int voice,
                          bool note_seen, FontMeasure& fonts, float& wl, float& wr)
{
    const SymbolRecord& s = symbols[i];
    const int every = current_format.barnumbers;
    float w = 0;
    if (voice == first_selected_voice_index() && has_text(s)) {
        w = 0.5f * fonts.width(current_format.barlabelfont, text_of(s));
    } else if (every > 0 && s.value_d != 0 && s.value_d % every == 0) {
        char number[16];
        std::snprintf(number, sizeof number, "%d", s.value_d);
        w = 0.5f * fonts.width(current_format.barnumberfont, number);
    } else {
        return;
    }
    float h = note_seen ? 60 : 0;
    if (i > 0) {
        const SymbolRecord& prev = symbols[i - 1];
        if (prev.type == NOTE) {
            h = static_cast<float>(prev.ymax);
            if (prev.stem > 0)
                h += 26;
        }
        if (has_text(prev))
            h = 60;
    }
    wl = std::max(wl, 2.0f);
    if (h > 28)
        wl = std::max(wl, w + 1);
    if (!note_seen)
        wl = std::max(wl, w + 1);
    if (i + 1 < end) {
        const SymbolRecord& next = symbols[i + 1];
        if (next.type == NOTE && next.ymax > 28)
            wr = std::max(wr, w + 2);
        if (has_text(next))
            wr = std::max(wr, w + 4);
    }
}

void set_note_widths(std::vector<SymbolRecord>& symbols, int i, int end, int voice, int note_ordinal,
                     float paren_width, FontMeasure& fonts)
{
    SymbolRecord& s = symbols[i];
    const bool staff = !is_voice_index(voice) || voice_table[voice].style != STYLE_TAB;
    float wl = 4.5f;
    float wr = 4.5f;
    if (staff) {
        if (s.head_kind == 2) {
            wl = 6;
            wr = 14;
        } else if (s.head_kind == 3) {
            wl = 8;
            wr = 18;
        }
        for (int h = 0; h < used_heads(s); ++h) {
            const float x = static_cast<float>(s.heads[h].x_offset);
            wr = std::max(wr, x + 6);
            wl = std::max(wl, 6 - x);
            if (s.heads[h].accidental != 0)
                wl = std::max(wl, 3 + static_cast<float>(s.heads[h].shift) - x);
        }
    } else {
        wl = wr = 0.35f * current_format.tabfont.size;
    }

    const SymbolDecorations& d = s.decorations;
    const int deco_count = std::clamp(d.count, 0, static_cast<int>(d.codes.size()));
    for (int k = 0; k < deco_count; ++k)
        if (d.codes[k] == 3)
            wl += 10;

    const GraceNotes& g = s.grace;
    const int graces = std::clamp(g.count, 0, static_cast<int>(g.pitches.size()));
    if (graces > 0) {
        const auto grace_acc = [&](int k) {
            return k < static_cast<int>(g.accidentals.size()) && g.accidentals[k] != 0;
        };
        float w = grace_acc(0) ? 13.5f : 10.0f;
        for (int k = 1; k < graces; ++k)
            w += grace_acc(k) ? 11.0f : 7.0f;
        if (g.style)
            wl += w + 1;
        else
            wr += w + 1;
    }

    const bool alone = s.beam_start && s.beam_end;
    if (staff && alone && s.stem > 0 && s.flags > 0)
        wr = std::max(wr, 12.0f);

    if (s.dots > 0) {
        wr = std::max(wr, s.layout_d + 12);
        if (s.dots >= 2)
            wr += 3.5f;
        // Flag and dot would meet on a line.
        if (s.flags > 0 && s.stem > 0 && alone && static_cast<int>(s.y) % 6 == 0)
            wr += 5;
    }

    add_decoration_widths(s, paren_width, fonts, wl, wr);

    if (staff) {
        const int j = adjacent_prev_note(i, symbols);
        if (j >= 0) {
            const SymbolRecord& p = symbols[j];
            if (p.stem > 0 && s.stem < 0)
                wl = std::max(wl, 7.0f);
            if (p.y > 27 && s.y > 27)
                wl = std::max(wl, 7.5f);
        }
    }

    if (has_text(s)) {
        if (i > 0 && symbols[i - 1].type == BAR && symbols[i - 1].value_b != 0)
            wl = std::max(wl, 18.0f);
        const FontSpec& font = current_format.gchordfont;
        std::string shown;
        FontSpec partial;
        bool has_font = false;
        parse_font_prefix(text_of(s), &shown, partial, has_font);
        const float w = shown.find("\\n") != std::string::npos ? fonts.split_units(font, shown)
                                                                : fonts.units(font, text_of(s));
        const float total = w * font.size * 1.05f;
        const float left = std::min(0.4f * total, 8.0f);
        const int p = prev_note_or_rest(i, symbols);
        if (p > 0 && has_text(symbols[p]))
            wl = std::max(wl, left);
        const int n = next_note_or_rest(i, end, symbols);
        if (n > 0 && has_text(symbols[n]))
            wr = std::max(wr, total - left);
    }

    if (s.type == NOTE && s.voice >= 0 && is_voice_index(voice)) {
        const FontSpec& font = current_format.vocalfont;
        for (int u = 0; u < voice_table[voice].verse_count; ++u) {
            const std::string syllable = get_lyric_syllable(voice, u, note_ordinal);
            if (syllable.empty())
                continue;
            const float w = 0.5f * fonts.width(font, syllable);
            wl = std::max(wl, w);
            wr = std::max(wr, w);
        }
    }

    s.left_width = wl;
    s.right_width = wr;
}

}  // namespace

void set_staff_symbol_widths(int first, int end, std::vector<SymbolRecord>& symbols, int voice)
{
    clamp_range(first, end, symbols);
    FontMeasure fonts;
    const float paren_width =
        1.5f * current_format.jianpufont.size * fonts.units(current_format.jianpufont, "0");
    int note_ordinal = count_notes_in_range(symbols, 0, first) - 1;
    bool note_seen = false;
    for (int i = first; i < end; ++i) {
        SymbolRecord& s = symbols[i];
        float wl = 0;
        float wr = 0;
        switch (s.type) {
        case HIDDEN:
            wl = wr = 0.5f * static_cast<float>(s.value_a);
            break;
        case STAFF_END:
            wl = 0.5f * static_cast<float>(s.value_a);
            wr = 0;
            break;
        case CLEF:
            if (every_selected_voice_is_tab()) {
                wl = s.left_width;
                wr = s.right_width;
            } else {
                wl = wr = 13.5f;
            }
            break;
        case TIMESIG:
            wl = 4.0f * static_cast<float>(text_of(s).size()) + 4;
            wr = wl + 4;
            break;
        case KEYSIG:
            if (s.value_a <= s.value_b) {
                wl = 2;
                wr = 5.0f * static_cast<float>(s.value_b - s.value_a) + 7;
            } else {
                wl = wr = 3;
            }
            break;
        case BAR:
            if (s.value_a >= 0 && s.value_a < bar_kind_count) {
                wl = bar_left_width[s.value_a];
                wr = bar_right_width[s.value_a];
            }
            add_bar_label_widths(symbols, i, end, voice, note_seen, fonts, wl, wr);
            add_decoration_widths(s, paren_width, fonts, wl, wr);
            break;
        case NOTE:
        case REST:
            if (s.type == NOTE)
                ++note_ordinal;
            note_seen = true;
            set_note_widths(symbols, i, end, voice, note_ordinal, paren_width, fonts);
            wl = s.left_width;
            wr = s.right_width;
            break;
        default:
            lorv::console_printf(">>> cannot set width for sym type %d\n", s.type);
            break;
        }
        s.left_width = wl;
        s.right_width = wr;
        s.pl = s.xl = wl;
        s.pr = s.xr = wr;
    }
}
