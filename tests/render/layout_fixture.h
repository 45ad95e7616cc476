/*
 * Gives layout tests a small score without running the parser. A test calls add_voice, appends
 * symbols to that voice with the helpers, and then calls lay_out, which runs the per-voice passes
 * and merges the shown voices into the column list xpos_list. After that, col and chain translate
 * between symbols and columns. The helpers return references into the voice's symbol vector, so a
 * test can adjust a symbol right after adding it, but a later append to the same voice may
 * invalidate the reference.
 */
#pragma once
// Score tables filled directly for the layout tests: voices with notes,
// rests, bars and line-start changes appended by small helpers, fonts
// measured from the built-in width table, nothing drawn.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "notation/engine_flags.h"
#include "notation/engine_setup.h"
#include "notation/format.h"
#include "notation/score.h"
#include "notation/script_reader.h"
#include "notation/user_decorations.h"
#include "render/geometry.h"
#include "render/graphics.h"
#include "render/line_break.h"
#include "render/spacing.h"
#include "tests/engine_state_fixture.h"

class ScoreLayoutFixture : public EngineStateTest {
protected:
    // Some tests call this again inside a loop to start a new score, so it resets the voice count,
    // the meter, the key and the column list itself and does not count on a TearDown in between.
    void SetUp() override
    {
        EngineStateTest::SetUp();
        alloc_engine_tables();
        voice_count = 0;
        set_standard_format(current_format);
        set_spacing_style(0.8f);
        measure_only = 1;
        table_metrics = 1;
        log_level = 0;
        bagpipe_key = 0;
        user_decoration_count = 0;
        bar_number_counter = 1;
        output_line_number = 0;
        prev_shrink_factor = 0.1f;
        prev_stretch_factor = 0;
        current_meter = MeterRecord{};
        current_meter.numerator = 4;
        current_meter.denominator = 4;
        current_meter.shown = 1;
        std::strcpy(current_meter.text, "4");
        current_key = KeyRecord{};
        current_key.tonic_letter = 2;
        current_key.tonic_accidental = 2;
        clear_xpos_list();
        ps_init();
    }
    // The engine tables are freed before the base class finishes its own teardown, the reverse of
    // the order in SetUp.
    void TearDown() override
    {
        measure_only = 0;
        table_metrics = 0;
        log_level = 0;
        voice_count = 0;
        free_engine_tables();
        EngineStateTest::TearDown();
    }

    // A voice made as the parser makes it, selected and shown.
    int add_voice(int style = STYLE_STAFF)
    {
        // The returned index counts from 0 while the id counts from 1, so voice 0 has the id "1".
        const int v = voice_count++;
        VoiceRecord& r = voice_table[v];
        r = VoiceRecord{};
        std::snprintf(r.id, sizeof r.id, "%d", v + 1);
        // The voice takes copies of the current meter and key, so a later change to current_meter
        // does not reach it. meter_start is the value lay_out hands to the timing pass.
        r.meter = r.meter_start = current_meter;
        r.key = r.key_start = current_key;
        r.style = style;
        r.selected = 1;
        r.shown_on_line = 1;
        // Symbols left from an earlier score at the same index would otherwise come before the new
        // ones.
        voice_symbols[v].clear();
        return v;
    }

    SymbolRecord& append(int v, int type)
    {
        SymbolRecord s = symbol_template;
        s.type = type;
        if (type == NOTE)
            s.voice = v;
        // push_back may move the whole vector, so references from earlier appends to this voice
        // must not be used after this line. symbol_count is then set again to match the vector
        // size.
        voice_symbols[v].push_back(s);
        voice_table[v].symbol_count = static_cast<int>(voice_symbols[v].size());
        return voice_symbols[v].back();
    }

    // A note or chord of the given pitches (middle C 16) and length.
    SymbolRecord& note(int v, std::vector<int> pitches, int length, std::vector<int> accidentals = {})
    {
        SymbolRecord& s = append(v, NOTE);
        for (std::size_t i = 0; i < pitches.size(); ++i) {
            add_note_head(s);
            s.heads.back().pitch = pitches[i];
            s.heads.back().length = length;
            // The accidentals list may be shorter than the pitches; heads beyond its end keep the
            // accidental that add_note_head gave them.
            if (i < accidentals.size())
                s.heads.back().accidental = accidentals[i];
        }
        s.head_count = static_cast<int>(pitches.size());
        s.length = length;
        identify_note_head(s, 0);
        return s;
    }
    SymbolRecord& note(int v, int pitch, int length) { return note(v, std::vector<int>{pitch}, length); }

    SymbolRecord& rest(int v, int length)
    {
        SymbolRecord& s = append(v, REST);
        add_note_head(s);
        // A rest carries one head just as a note does, so its length is stored both in the head
        // and in the symbol.
        s.heads.back().pitch = 14;
        s.heads.back().length = length;
        s.head_count = 1;
        s.length = length;
        identify_note_head(s, 0);
        return s;
    }

    SymbolRecord& bar(int v, int kind = BAR_SINGLE)
    {
        SymbolRecord& s = append(v, BAR);
        s.value_a = kind;
        return s;
    }

    // A key signature of n accidentals (negative: flats), as a key change.
    SymbolRecord& key(int v, int sf, int tonic = 2)
    {
        SymbolRecord& s = append(v, KEYSIG);
        s.value_a = 1;
        s.value_b = sf < 0 ? -sf : sf;
        // value_c is the position of the first accidental that is a natural. At 100 it lies beyond
        // the count, so no accidental is cancelled.
        s.value_c = 100;
        // The count is stored without a sign and this field holds the direction: sf -2 becomes
        // value_b 2 with value_d 3, and sf 2 becomes value_b 2 with value_d 1.
        s.value_d = sf < 0 ? 3 : 1;
        s.key_root = tonic;
        s.key_root_acc = 2;
        return s;
    }

    SymbolRecord& meter(int v, int num, int den)
    {
        SymbolRecord& s = append(v, TIMESIG);
        s.value_a = num;
        s.value_b = den;
        // Only the numerator goes into the text, so 6/8 is stored as "6".
        std::snprintf(s.text, sizeof s.text, "%d", num);
        return s;
    }

    // n eighth notes on the middle line, one beam group as the parser marks it.
    void beamed_eighths(int v, int n, int pitch = 22)
    {
        for (int i = 0; i < n; ++i) {
            SymbolRecord& s = note(v, pitch, 24);
            // With n equal to 1 the single note both starts and ends its group.
            s.beam_start = i == 0;
            s.beam_end = i == n - 1;
        }
    }

    std::vector<SymbolRecord>& sym(int v) { return voice_symbols[v]; }
    int count(int v) const { return voice_table[v].symbol_count; }

    // The per-voice passes and the merged spacing, as the tune layout runs them.
    void lay_out()
    {
        int first_number = 0;
        bool first = true;
        for (int v = 0; v < voice_count; ++v) {
            if (!voice_table[v].shown_on_line)
                continue;
            set_symbol_y(0, count(v), sym(v));
            set_beam_groups(0, count(v), sym(v), voice_table[v].style);
            // Tablature voices get no stems from this pass.
            if (voice_table[v].style != STYLE_TAB)
                set_stems(0, count(v), sym(v));
            const int n = compute_symbol_times(0, count(v), sym(v), voice_table[v].meter_start);
            set_staff_symbol_widths(0, count(v), sym(v), v);
            // The timing pass returns a bar number for each shown voice, but only the first shown
            // voice decides where bar_number_counter starts.
            if (first)
                first_number = n;
            first = false;
        }
        bar_number_counter = first_number;
        // The merge comes after the loop because it needs the times and widths of every shown
        // voice.
        build_xpos_list();
        set_xpos_widths();
        set_xpos_spacing();
    }

    // Column of symbol i of voice v.
    int col(int v, int i) { return sym(v)[i].xpos_index; }
    // The columns in list order.
    std::vector<int> chain() const
    {
        std::vector<int> out;
        // Entry 0 is the head of the list and also its end mark. The size check stops the walk if
        // broken links form a loop that does not come back to 0.
        for (int d = xpos_list[0].next; d != 0 && out.size() <= xpos_list.size(); d = xpos_list[d].next)
            out.push_back(d);
        return out;
    }
};
