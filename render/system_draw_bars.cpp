// The bars at a line's end: repeat pairs merged, repeat starts, endings,
// numbers and labels carried to the next line, and the table that holds these
// changes beside the parsed symbols.
#include <algorithm>
#include <cstring>
#include <map>
#include <string_view>
#include <utility>

#include "notation/engine_setup.h"
#include "platform/gbk.h"
#include "render/spacing.h"
#include "render/system_draw.h"

namespace {

// Keyed by voice and the symbol's index in voice_symbols. Each entry is a whole bar, not a
// difference, so one that is found replaces every field of the parsed bar. Entries stay until
// clear_bar_rewrites empties the map.
std::map<std::pair<int, int>, LayoutBar> rewrites;

int voices_in_table() { return std::clamp(voice_count, 0, voice_capacity); }

// Returns nullptr for a bad voice, a bad index or a symbol that is not a bar, so callers may pass
// the -1 of symbol_in unchecked. The pointer goes into voice_symbols and holds only while that
// vector is unchanged.
const SymbolRecord* parsed_bar(int voice, int index)
{
    if (!is_voice_index(voice) || static_cast<std::size_t>(voice) >= voice_symbols.size())
        return nullptr;
    const std::vector<SymbolRecord>& symbols = voice_symbols[voice];
    const int n = std::min(voice_table[voice].symbol_count, static_cast<int>(symbols.size()));
    if (index < 0 || index >= n || symbols[index].type != BAR)
        return nullptr;
    return &symbols[index];
}

LayoutBar fields_of(const SymbolRecord& s)
{
    LayoutBar b;
    b.kind = s.value_a;
    b.ending = s.value_b;
    b.number = s.value_d;
    // A fixed number of bytes is copied, so s.text must be at least as large as b.label. The
    // forced zero ends a text that fills the label.
    std::memcpy(b.label, s.text, sizeof b.label);
    b.label[sizeof b.label - 1] = '\0';
    return b;
}

void set_label(char* to, std::size_t capacity, const char* from)
{
    // strnlen stops at capacity, so a label without a terminator is not read past that length.
    lorv::gbk_copy(to, capacity, std::string_view(from, strnlen(from, capacity)));
}

// The voice's symbol in column c, -1 when none.
int symbol_in(int c, int voice)
{
    // Column 0 marks the end of the linked columns and holds no symbol.
    if (c <= 0 || c >= static_cast<int>(xpos_list.size()))
        return -1;
    const std::vector<int>& index = xpos_list[c].symbol_index;
    return static_cast<std::size_t>(voice) < index.size() ? index[voice] : -1;
}

}   // namespace

void clear_bar_rewrites() { rewrites.clear(); }

LayoutBar layout_bar(int voice, int index)
{
    const auto it = rewrites.find({voice, index});
    if (it != rewrites.end())
        return it->second;
    const SymbolRecord* s = parsed_bar(voice, index);
    return s ? fields_of(*s) : LayoutBar{};
}

// Puts the stored changes into line_symbols, which must already hold this voice's copied line for
// the same first and stop.
void apply_bar_rewrites(int voice, int first, int stop)
{
    if (rewrites.empty() || !is_voice_index(voice) || static_cast<std::size_t>(voice) >= voice_symbols.size())
        return;
    // Walks the columns as copy_line_symbols does, after the line-start symbols.
    std::size_t k = 0;
    if (static_cast<std::size_t>(voice) < line_start_count.size())
        k = static_cast<std::size_t>(std::max(line_start_count[voice], 0));
    const int own = static_cast<int>(voice_symbols[voice].size());
    for (int c = first; c != 0 && c != stop && k < line_symbols.size(); c = xpos_list[c].next) {
        const int index = symbol_in(c, voice);
        if (index < 0 || index >= own)
            continue;
        // k moves on only for a column where the voice has a symbol. With three line-start symbols
        // the first such column is line_symbols[3]; an extra or missed step would put every later
        // change on the wrong symbol.
        SymbolRecord& s = line_symbols[k++];
        const auto it = rewrites.find({voice, index});
        if (it == rewrites.end() || s.type != BAR)
            continue;
        s.value_a = it->second.kind;
        s.value_b = it->second.ending;
        s.value_d = it->second.number;
        set_label(s.text, sizeof s.text, it->second.label);
    }
}

void merge_repeat_bars(int first, int end)
{
    for (int c = first; c != 0 && c != end; c = xpos_list[c].next) {
        const int d = xpos_list[c].next;
        // A pair split by the line's end stays two bars; carry_line_end_bars deals with the one at
        // the end.
        if (d == 0 || d == end)
            break;
        if (xpos_list[c].type != BAR || xpos_list[d].type != BAR)
            continue;
        bool merged = false;
        for (int v = 0; v < voices_in_table(); ++v) {
            const int i = symbol_in(c, v), j = symbol_in(d, v);
            // Read from the parsed bars, so that a second run merges alike.
            const SymbolRecord* a = parsed_bar(v, i);
            const SymbolRecord* b = parsed_bar(v, j);
            if (!a || !b || a->value_a != BAR_RIGHT_REPEAT || b->value_a != BAR_LEFT_REPEAT)
                continue;
            // try_emplace keeps an entry that is already there, so a number or label carried onto
            // this bar survives and just the kind changes.
            LayoutBar& left = rewrites.try_emplace({v, i}, fields_of(*a)).first->second;
            LayoutBar& right = rewrites.try_emplace({v, j}, fields_of(*b)).first->second;
            left.kind = BAR_NO_LINE;
            right.kind = BAR_DOUBLE_REPEAT;
            merged = true;
        }
        // The shift is made once per pair of columns, however many voices merged there.
        if (merged)
            xpos_list[d].x -= 4;
    }
}

// Run this once per line between clears: it reads bars through layout_bar and stores the result,
// so a second run would find a left repeat already turned into a single bar and would carry
// nothing.
void carry_line_end_bars(int first, int end)
{
    if (first == 0 && end == 0)
        return;
    if (end < 0 || end >= static_cast<int>(xpos_list.size()))
        return;
    // When end is 0 the line runs to the end of the list, and the prev of column 0 gives its last
    // column.
    const int last = xpos_list[end].prev;
    if (last <= 0)
        return;
    for (int v = 0; v < voices_in_table(); ++v) {
        VoiceRecord& voice = voice_table[v];
        // The reset comes before the test for a bar, so a line that ends in something else does
        // not pass on what an earlier line left here.
        voice.carry_label[0] = '\0';
        voice.carry_bar_kind = 0;
        voice.carry_ending = 0;
        voice.carry_bar_number = 0;
        voice.layout_value = 0;

        const int i = symbol_in(last, v);
        const SymbolRecord* s = parsed_bar(v, i);
        if (!s)
            continue;
        LayoutBar bar = layout_bar(v, i);
        if (bar.kind == BAR_LEFT_REPEAT || bar.kind == BAR_DOUBLE_REPEAT) {
            // A double repeat is split: the right repeat closes this line and the left repeat goes
            // to the next. A lone left repeat leaves a single bar behind.
            bar.kind = bar.kind == BAR_LEFT_REPEAT ? BAR_SINGLE : BAR_RIGHT_REPEAT;
            voice.carry_bar_kind = BAR_LEFT_REPEAT;
        } else if ((bar.kind == BAR_RIGHT_REPEAT || bar.kind == BAR_SINGLE) && bar.ending != 0) {
            voice.carry_bar_kind = BAR_NO_LINE;
            voice.carry_ending = bar.ending;
            bar.ending = 0;
        }
        if (bar.number != 0 || bar.label[0] != '\0') {
            // If the voice's next symbol is itself a bar, it takes the number and label, but keeps
            // its own where it has them. This bar then keeps its copy too.
            if (parsed_bar(v, i + 1)) {
                LayoutBar next = layout_bar(v, i + 1);
                if (next.number == 0)
                    next.number = bar.number;
                if (next.label[0] == '\0')
                    set_label(next.label, sizeof next.label, bar.label);
                rewrites[{v, i + 1}] = next;
            } else {
                // The number and label travel with a carried bar. If no repeat or ending made one,
                // an invisible bar is used instead of the reset value 0.
                if (voice.carry_bar_kind == 0)
                    voice.carry_bar_kind = BAR_NO_LINE;
                voice.layout_value = s->right_width;
                voice.carry_bar_number = bar.number;
                set_label(voice.carry_label, sizeof voice.carry_label, bar.label);
                bar.number = 0;
                bar.label[0] = '\0';
            }
        }
        rewrites[{v, i}] = bar;
    }
}
