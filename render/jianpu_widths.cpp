// Left and right widths of the symbols of a jianpu voice.
#include "render/jianpu_widths.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "notation/format.h"
#include "notation/text_measure.h"
#include "notation/user_decorations.h"
#include "platform/console.h"
#include "render/geometry.h"
#include "render/geometry_range.h"
#include "render/graphics.h"
#include "render/jianpu_prepare.h"

namespace {

constexpr float bar_left_width[bar_kind_count] = {0, 3, 7, 3, 12, 12, 3, 9, 0, 3};
constexpr float bar_right_width[bar_kind_count] = {0, 3, 4, 12, 3, 12, 9, 3, 0, 3};

bool has_text(const SymbolRecord& s) { return s.text[0] != '\0'; }

// Device widths of texts in the fonts they are drawn in, inside one saved
// graphics state for the whole pass.
class TextMeasure {
public:
    TextMeasure() { ps_gsave(); }
    ~TextMeasure() { ps_grestore(); }
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;

    // Width in units of the font size.
    float units(const FontSpec& spec, std::string_view text)
    {
        ps_setfont_spec(spec);
        float w = 0;
        text_width(text, nullptr, w, nullptr, false, true);
        return w;
    }
    // Widest piece of text split at the two characters "\n", each the sum of
    // its characters' widths.
    float split_units(const FontSpec& spec, std::string_view text)
    {
        ps_setfont_spec(spec);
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
};

// The jianpu font with the fields that a "$" prefix sets.
FontSpec merged_jianpu_font(const FontSpec& partial)
{
    FontSpec spec = current_format.jianpufont;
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

void add_decoration_widths(const SymbolRecord& s, float d, TextMeasure& fonts, float& wl, float& wr)
{
    const SymbolDecorations& deco = s.decorations;
    const int count = std::clamp(deco.count, 0, static_cast<int>(deco.codes.size()));
    const float user_scale = current_format.jianpufont.size * 0.05f;
    for (int k = 0; k < count; ++k) {
        const int code = deco.codes[k];
        if (code == 500) {
            const std::string text = k < static_cast<int>(deco.texts.size()) ? deco.texts[k] : std::string();
            std::string rest;
            int direction = 0;
            float dx = 0;
            float dy = 0;
            parse_placement_prefix(text, &rest, direction, dx, dy);
            FontSpec partial;
            bool has_font = false;
            parse_font_prefix(rest, nullptr, partial, has_font);
            const FontSpec spec = has_font ? merged_jianpu_font(partial) : current_format.jianpufont;
            const float w = fonts.units(spec, rest) * spec.size;
            if (direction == 3)
                wl += w - dx;
            else if (direction == 1)
                wr += w + dx;
        } else if (code == 13) {
            wl += d;
        } else if (code == 14) {
            wr += d;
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

void set_note_widths(std::vector<SymbolRecord>& symbols, int i, int end, int voice, int ordinal, float d,
                     TextMeasure& fonts)
{
    SymbolRecord& s = symbols[i];
    float wl = d * 0.5f;
    float wr = d * 0.5f;
    // Values the beat split left whole take their dashes' room.
    if (s.length == 96)
        wr += 2 * d;
    else if (s.length == 192)
        wr += 6 * d;
    else if (s.length == 144)
        wr += 4 * d;

    for (int h = 0; h < used_heads(s); ++h)
        if (s.heads[h].accidental != 0)
            wl += d;

    const SymbolDecorations& deco = s.decorations;
    const int deco_count = std::clamp(deco.count, 0, static_cast<int>(deco.codes.size()));
    for (int k = 0; k < deco_count; ++k)
        if (deco.codes[k] == 3)
            wl += 10;

    const GraceNotes& g = s.grace;
    const int graces = std::clamp(g.count, 0, static_cast<int>(g.pitches.size()));
    if (graces > 0) {
        const auto grace_acc = [&](int k) {
            return k < static_cast<int>(g.accidentals.size()) && g.accidentals[k] != 0;
        };
        float w = d * 0.5f + (grace_acc(0) ? 3.5f : 0.0f);
        for (int k = 1; k < graces; ++k)
            w += d * 0.5f + (grace_acc(k) ? 4.0f : 0.0f);
        if (g.style)
            wl += w + 1;
        else
            wr += w + 1;
    }

    add_decoration_widths(s, d, fonts, wl, wr);

    if (s.dots > 0)
        wr += static_cast<float>(s.dots) * d;

    if (has_text(s)) {
        if (i > 0 && symbols[i - 1].type == BAR && symbols[i - 1].value_b != 0)
            wl = std::max(wl, 18.0f);
        const FontSpec& font = current_format.gchordfont;
        std::string shown;
        FontSpec partial;
        bool has_font = false;
        parse_font_prefix(s.text, &shown, partial, has_font);
        const float w = shown.find("\\n") != std::string::npos ? fonts.split_units(font, shown)
                                                                : fonts.units(font, s.text);
        const float total = w * current_format.jianpufont.size * 1.05f;
        const float left = std::min(0.4f * total, 8.0f);
        const int p = prev_note_or_rest(i, symbols);
        if (p > 0 && has_text(symbols[p]))
            wl = std::max(wl, left);
        const int n = next_note_or_rest(i, end, symbols);
        if (n > 0 && has_text(symbols[n]))
            wr = std::max(wr, total - left);
    }

    if (is_script_note(s) && is_voice_index(voice)) {
        const FontSpec& font = current_format.vocalfont;
        for (int u = 0; u < voice_table[voice].verse_count; ++u) {
            const std::string syllable = get_lyric_syllable(voice, u, ordinal);
            if (syllable.empty())
                continue;
            const float w = 0.5f * fonts.units(font, syllable) * font.size;
            wl = std::max(wl, w);
            wr = std::max(wr, w);
        }
    }

    s.left_width = wl;
    s.right_width = wr;
}

}  // namespace

float jianpu_digit_width()
{
    ps_gsave();
    ps_setfont_spec(current_format.jianpufont);
    float w = 0;
    text_width("0", nullptr, w, nullptr, false, false);
    ps_grestore();
    return w * current_format.jianpufont.size;
}

void set_jianpu_symbol_widths(int first, int end, std::vector<SymbolRecord>& symbols, int voice)
{
    clamp_range(first, end, symbols);
    TextMeasure fonts;
    const float d = jianpu_digit_width();
    // Syllables are indexed by the notes of the script.
    int ordinal = count_script_notes_in_range(symbols, 0, first) - 1;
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
            break;
        case CLEF:
            break;
        case TIMESIG:
            wl = 4.0f * static_cast<float>(std::strlen(s.text)) + 4;
            wr = wl + 4;
            break;
        case KEYSIG:
            // Of a key change only the last signature is shown.
            if (!(i + 1 < end && symbols[i + 1].type == KEYSIG))
                wr = current_format.jpkeysigwidth * current_format.jianpufont.size;
            break;
        case BAR:
            if (s.value_a >= 0 && s.value_a < bar_kind_count) {
                wl = bar_left_width[s.value_a];
                wr = bar_right_width[s.value_a];
            }
            add_decoration_widths(s, d, fonts, wl, wr);
            break;
        case NOTE:
        case REST:
        case JIANPU_CONTINUATION:
            if (is_script_note(s))
                ++ordinal;
            set_note_widths(symbols, i, end, voice, ordinal, d, fonts);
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
