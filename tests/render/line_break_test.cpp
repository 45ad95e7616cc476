/*
 * Checks how a tune's columns are broken into lines: by forced ends (line_end marks and
 * barsperstaff), by width, and with the clef, key and meter that open each line. A test adds
 * symbols to voices, calls lay_out to build the column list, and walks it line by line. The list
 * is linked through next from entry 0, and 0 also means "no column", the tune's end. Preparing a
 * line absorbs clef, key and meter changes at its start, which hides those symbols and updates
 * voice_table. A second walk therefore needs restore_hidden_symbols first, which brings back the
 * symbols but not the voice's key or meter.
 */
#include "layout_fixture.h"

#include <map>

namespace {

class LineBreaking : public ScoreLayoutFixture {
protected:
    // start is the line's first column and end the first column of the next line, or 0 after the
    // last line. start_width is the room taken by the symbols that open the line.
    struct Line {
        int start, end;
        float start_width;
    };

    // The drivers' line loop: each line starts where the last one ended.
    std::vector<Line> run_lines(float width, bool by_width)
    {
        std::vector<Line> lines;
        output_line_number = 0;
        // A line that moves forward uses up at least one column, so there cannot be more lines
        // than list entries. Going past the limit means the walk is stuck, and the test fails
        // where it would otherwise hang.
        const std::size_t limit = xpos_list.size() + 1;
        for (int c = xpos_list[0].next; c != 0;) {
            if (lines.size() > limit) {
                ADD_FAILURE() << "the line loop does not end";
                break;
            }
            // Counted before the line is prepared, so the first line is number 1, the value other
            // tests set by hand when they prepare a line directly.
            ++output_line_number;
            const OutputLine l = prepare_output_line(c, width, by_width);
            // The columns share only the width that the line-start symbols leave over.
            set_line_x_positions(l.start, l.end, width - l.start_width);
            for (int v = 0; v < voice_count; ++v)
                copy_line_symbols(v, l.start, l.end, l.start_width);
            lines.push_back({l.start, l.end, l.start_width});
            c = l.end;
        }
        return lines;
    }

    // Describes the most recently prepared line, as line_start_symbols is refilled for each one.
    // Entries beyond line_start_count are not part of it.
    std::vector<int> start_types(int v) const
    {
        std::vector<int> types;
        for (int i = 0; i < line_start_count[v]; ++i)
            types.push_back(line_start_symbols[v][i].type);
        return types;
    }
};

TEST_F(LineBreaking, KeyChangeAtTheStartOfALaterLine)
{
    // Switches off breaking by bar count, so the two line_end marks alone make the three lines.
    current_format.barsperstaff = 0;
    const int v = add_voice();
    note(v, 16, 192);
    bar(v).line_end = 1;
    note(v, 16, 192);
    bar(v).line_end = 1;
    key(v, 2, 3);       // 4: K:D at the start of line 3
    note(v, 16, 192);   // 5
    bar(v);
    lay_out();
    const std::vector<Line> lines = run_lines(1000, false);
    ASSERT_EQ(lines.size(), 3u);
    // The line begins at the note, not at the key change in front of it: the change has been
    // absorbed into the key signature that opens the line.
    EXPECT_EQ(lines[2].start, col(v, 5));
    EXPECT_EQ(lines[2].end, 0);
    // The absorbed symbol stays in the voice as HIDDEN and keeps its real type in saved_type, from
    // which restore_hidden_symbols brings it back.
    EXPECT_EQ(sym(v)[4].type, HIDDEN);
    EXPECT_EQ(sym(v)[4].saved_type, KEYSIG);
    EXPECT_EQ(key_changed, 1);
    EXPECT_EQ(voice_table[v].key.signature, 2);
    EXPECT_EQ(voice_table[v].key.tonic_letter, 3);
    ASSERT_EQ(start_types(v), (std::vector<int>{CLEF, KEYSIG}));
    EXPECT_EQ(line_start_symbols[v][1].value_b, 2);
    EXPECT_EQ(line_start_symbols[v][1].value_d, 1);
    // The clef and the key signature stand one after the other.
    EXPECT_FLOAT_EQ(line_start_symbols[v][0].x, 13.5f);
    EXPECT_FLOAT_EQ(line_start_symbols[v][1].x, 27 + 2);
    // 27 for the clef, a gap of 2, and 5 + 7 for the key signature and the space behind it: 41 in
    // all.
    EXPECT_FLOAT_EQ(lines[2].start_width, 27 + 2 + 5 * 1 + 7);
    // The line's own symbols follow the line-start symbols.
    EXPECT_EQ(line_symbols.size(), 4u);
    EXPECT_EQ(line_symbols[2].type, NOTE);

    restore_hidden_symbols();
    EXPECT_EQ(sym(v)[4].type, KEYSIG);
}

TEST_F(LineBreaking, AbsorbedKeySignatureCount)
{
    // Kind 1 counts up as sharps, kind 3 down as flats, and kind 2 leaves no signature. Four flats
    // with naturals from the third on leave two, so -2; naturals from the first on leave 0. A
    // first_natural of 100 lies beyond the count and cancels nothing.
    struct Case {
        int count, first_natural, kind;
        int signature;
    };
    // Naturals from the first_natural-th accidental on cancel the rest.
    const Case cases[] = {{3, 100, 1, 3}, {3, 100, 3, -3}, {3, 2, 1, 1}, {4, 3, 3, -2}, {2, 1, 3, 0}, {2, 100, 2, 0}};
    for (const Case& c : cases) {
        // Called by hand to give each case an empty score, since gtest runs it only once per test.
        SetUp();
        const int v = add_voice();
        SymbolRecord& k = key(v, 0);
        k.value_b = c.count;
        k.value_c = c.first_natural;
        k.value_d = c.kind;
        note(v, 16, 48);
        lay_out();
        // The return value is the first column that is left for the line, here the note behind the
        // key change.
        EXPECT_EQ(absorb_line_start_changes(xpos_list[0].next), col(v, 1));
        EXPECT_EQ(voice_table[v].key.signature, c.signature) << c.count << "/" << c.first_natural << "/" << c.kind;
    }
}

TEST_F(LineBreaking, ClefAndMeterChangesAreAbsorbedToo)
{
    const int v = add_voice();
    SymbolRecord& clef = append(v, CLEF);
    clef.value_a = CLEF_BASS;
    meter(v, 6, 8);
    note(v, 16, 48);
    lay_out();
    output_line_number = 1;
    const OutputLine l = prepare_output_line(xpos_list[0].next, 500, true);
    EXPECT_EQ(l.start, col(v, 2));
    EXPECT_EQ(voice_table[v].key.clef_type, CLEF_BASS);
    EXPECT_EQ(voice_table[v].meter.numerator, 6);
    EXPECT_EQ(voice_table[v].meter.denominator, 8);
    EXPECT_STREQ(voice_table[v].meter.text, "6");
    EXPECT_EQ(meter_changed, 1);
    // No key change was absorbed, yet the line still opens with a key signature; the flag tells
    // about changes, not about what is shown.
    EXPECT_EQ(key_changed, 0);
    ASSERT_EQ(start_types(v), (std::vector<int>{CLEF, KEYSIG, TIMESIG}));
    EXPECT_EQ(line_start_symbols[v][0].value_a, CLEF_BASS);
    EXPECT_EQ(line_start_symbols[v][2].value_a, 6);
    // Cleared once the meter has been put at the line start, so that the following line does not
    // show it again.
    EXPECT_EQ(voice_table[v].meter.shown, 0);
    // The line's first column is spaced from the line start.
    const XposEntry& first = xpos_list[l.start];
    EXPECT_FLOAT_EQ(first.shrink, first.wl + 3);
    EXPECT_FLOAT_EQ(first.space, first.wl + 9);
    EXPECT_FLOAT_EQ(first.stretch, first.wl + 16);
}

TEST_F(LineBreaking, BarsPerStaff)
{
    const int v = add_voice();
    // Two bars before the first note; bars 5 and 6 stand together.
    const int types[] = {BAR, BAR, NOTE, BAR, NOTE, BAR, BAR, NOTE, BAR, NOTE, BAR, NOTE, BAR, NOTE, BAR};
    for (int t : types) {
        if (t == BAR)
            bar(v);
        else
            note(v, 16, 96);
    }
    struct Case {
        int bars_per_staff;
        std::vector<int> starts;   // symbol indexes that open the lines
    };
    const Case cases[] = {
        {4, {0, 11}},
        {2, {0, 6, 11}},
        {1, {0, 4, 6, 9, 11, 13}},
        {0, {0}},
    };
    for (const Case& c : cases) {
        current_format.barsperstaff = c.bars_per_staff;
        restore_hidden_symbols();
        lay_out();
        const std::vector<Line> lines = run_lines(1000, false);
        ASSERT_EQ(lines.size(), c.starts.size()) << c.bars_per_staff;
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].start, col(v, c.starts[i])) << c.bars_per_staff << " line " << i;
        EXPECT_EQ(lines.back().end, 0) << c.bars_per_staff;
    }
}

// A voice without symbols makes no columns, so the walk must end before its first line. The steps
// are also called directly with column 0, since a line whose columns were all absorbed passes 0 on
// to them.
TEST_F(LineBreaking, EmptyTuneEndsAtOnce)
{
    const int v = add_voice();
    lay_out();
    EXPECT_EQ(xpos_list[0].next, 0);
    EXPECT_TRUE(run_lines(500, true).empty());
    // Each step answers "no column" to "no column".
    const OutputLine l = prepare_output_line(0, 500, true);
    EXPECT_EQ(l.start, 0);
    EXPECT_EQ(l.end, 0);
    EXPECT_EQ(forced_line_end(0), 0);
    EXPECT_EQ(choose_line_break(0, 0, 500), 0);
    EXPECT_FLOAT_EQ(set_line_x_positions(0, 0, 500), 0);
    // Nothing but the line-start symbols is copied, so the total equals their number, and the
    // voice has no first symbol of its own.
    EXPECT_EQ(copy_line_symbols(v, 0, 0, 0), line_start_count[v]);
    EXPECT_EQ(line_first_symbol[v], -1);
}

TEST_F(LineBreaking, TunesEndingInLineStartChangesFinish)
{
    struct Case {
        const char* name;
        int last_type;
    };
    for (const Case& c : {Case{"key", KEYSIG}, Case{"meter", TIMESIG}, Case{"clef", CLEF}}) {
        SetUp();
        const int v = add_voice();
        const int w = add_voice();
        note(v, 16, 192);
        bar(v).line_end = 1;
        note(w, 16, 192);
        bar(w);
        for (int voice : {v, w}) {
            if (c.last_type == KEYSIG)
                key(voice, -2);
            else if (c.last_type == TIMESIG)
                meter(voice, 3, 4);
            else
                append(voice, CLEF).value_a = CLEF_BASS;
        }
        lay_out();
        for (bool by_width : {false, true}) {
            // The first pass has hidden the trailing change. Left hidden, it would not be there
            // for the second mode to absorb.
            restore_hidden_symbols();
            const std::vector<Line> lines = run_lines(400, by_width);
            ASSERT_EQ(lines.size(), 2u) << c.name;
            EXPECT_EQ(lines[1].start, 0) << c.name;
            EXPECT_EQ(lines[1].end, 0) << c.name;
            EXPECT_EQ(sym(v)[2].type, HIDDEN) << c.name;
        }
    }

    // A tune of nothing but a key change.
    SetUp();
    const int v = add_voice();
    key(v, 3);
    lay_out();
    const std::vector<Line> lines = run_lines(400, true);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].start, 0);
}

// Whatever the symbols, widths and settings, the loop ends and every line
// moves forward through the list.
TEST_F(LineBreaking, EveryInputEndsTheLineLoop)
{
    // A small generator with a fixed seed, so each run builds the same tunes and a failing tune
    // number can be repeated. The upper bits are used because the low bits of such a generator
    // repeat after short cycles. next(n) gives 0 to n - 1, and n must not be 0.
    unsigned seed = 12345;
    const auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    // Notes are listed three times and bars twice to make them more frequent; the rest come up
    // once each.
    const int kinds[] = {NOTE, NOTE, NOTE, REST, BAR, BAR, KEYSIG, TIMESIG, CLEF, HIDDEN, STAFF_END};
    for (int tune = 0; tune < 300; ++tune) {
        SetUp();
        current_format.barsperstaff = static_cast<int>(next(4));
        current_format.continueall = static_cast<int>(next(2));
        current_format.stretchstaff = static_cast<int>(next(2));
        const int voices = 1 + static_cast<int>(next(3));
        for (int i = 0; i < voices; ++i) {
            const int v = add_voice(next(4) == 0 ? STYLE_TAB : STYLE_STAFF);
            voice_table[v].selected = next(5) != 0;
            voice_table[v].shown_on_line = voice_table[v].selected;
            // From 0 to 29 symbols, so some voices stay empty.
            const int n = static_cast<int>(next(30));
            for (int k = 0; k < n; ++k) {
                const int type = kinds[next(sizeof kinds / sizeof kinds[0])];
                SymbolRecord* s = nullptr;
                // Note lengths are 12, 24, 48 or 96. Key signatures run from 7 flats to 7 sharps,
                // and meters may have 0 as numerator or denominator.
                if (type == NOTE)
                    s = &note(v, 10 + static_cast<int>(next(20)), 12 << next(4));
                else if (type == REST)
                    s = &rest(v, 48);
                else if (type == KEYSIG)
                    s = &key(v, static_cast<int>(next(15)) - 7);
                else if (type == TIMESIG)
                    s = &meter(v, static_cast<int>(next(9)), static_cast<int>(next(9)));
                else
                    s = &append(v, type);
                // About one symbol in six asks for a line end, whatever its type, so marks also
                // fall on keys, clefs and hidden symbols.
                s->line_end = next(6) == 0;
                if (type == BAR)
                    s->value_a = static_cast<int>(next(12));
            }
        }
        current_meter.denominator = static_cast<int>(next(5));
        lay_out();
        // Column indexes are places in the table and need not rise along the list, so progress is
        // measured by the position in the chain, counted from 1.
        std::map<int, int> position;
        int p = 0;
        for (int d : chain())
            position[d] = ++p;
        const float width = 20.0f + static_cast<float>(next(600));
        const std::vector<Line> lines = run_lines(width, next(2) == 0);
        int last = 0;
        for (const Line& l : lines) {
            // Every column left was absorbed into the line start. Such a line must be the end of
            // the walk.
            if (l.start == 0) {
                EXPECT_EQ(l.end, 0) << "tune " << tune;
                continue;
            }
            // last is the position just before the previous line's end. If that line ended at
            // position 5, last is 4, and this one may start at 5, or later when changes at its
            // start were absorbed.
            EXPECT_GT(position[l.start], last) << "tune " << tune;
            if (l.end != 0) {
                EXPECT_GT(position[l.end], position[l.start]) << "tune " << tune;
            }
            // After a line with end 0, last is the final position p, which no further start could
            // exceed.
            last = l.end != 0 ? position[l.end] - 1 : p;
        }
    }
}

TEST_F(LineBreaking, ChooseLineBreak)
{
    // Columns of space 30 and shrink 20: notes, with bars at 3 and 6.
    const auto columns = [](const std::vector<int>& types) {
        // Builds the list directly, without voices or lay_out, so each width below can be worked
        // out by hand.
        clear_xpos_list();
        int after = 0;
        for (int t : types) {
            after = insert_xpos_entry(after);
            xpos_list[after].type = t;
            xpos_list[after].space = 30;
            xpos_list[after].shrink = 20;
        }
    };
    columns({NOTE, NOTE, BAR, NOTE, NOTE, BAR, NOTE});
    const std::vector<int> c = chain();
    // With continueall off, columns may be squeezed all the way to their shrink. Five of them need
    // 5 * 20 = 100, which already counts as too much for 100, so the line goes back to the bar at
    // the third column and the next starts at c[3].
    current_format.continueall = 0;
    // The fifth column does not fit 100: the line ends after the bar before it.
    EXPECT_EQ(choose_line_break(c[0], 0, 100), c[3]);
    // Everything fits within 1.0 of its shrink at 160 ...
    EXPECT_EQ(choose_line_break(c[0], 0, 160), 0);
    // ... but not within maxshrink (0.65) when continueall is set.
    current_format.continueall = 1;
    // Seven columns take 210 and may give up 0.65 * 70 = 45.5, which leaves 164.5, more than 160.
    // The break goes back to the bar at the sixth column.
    EXPECT_EQ(choose_line_break(c[0], 0, 160), c[6]);
    // The stop column ends the walk.
    EXPECT_EQ(choose_line_break(c[0], c[2], 1000), c[2]);
    // A first column that does not fit at all still makes a line of its own.
    EXPECT_EQ(choose_line_break(c[0], 0, -50), c[1]);
    // No break candidate before the overflow: the overflowing column starts the next line.
    columns({NOTE, NOTE, NOTE, NOTE});
    current_format.continueall = 0;
    // Three columns shrink to 60 and fit 70, the fourth makes 80. There is no bar to go back to,
    // so the fourth opens the next line.
    EXPECT_EQ(choose_line_break(chain()[0], 0, 70), chain()[3]);
    // Columns that cannot shrink always fit.
    for (int d : chain())
        xpos_list[d].shrink = 30;
    EXPECT_EQ(choose_line_break(chain()[0], 0, 10), 0);
}

// A staff voice opens its lines with clef and key. A jianpu voice has no clef, and shows key and
// meter only if they changed or differ from the tune's.
TEST_F(LineBreaking, JianpuVoicesShowKeyAndMeterOnlyWhenTheyDiffer)
{
    const int staff = add_voice();
    const int jp = add_voice(STYLE_JIANPU);
    for (int v : {staff, jp}) {
        note(v, 16, 192);
        bar(v).line_end = 1;
        key(v, 1, 6);   // K:G
        note(v, 16, 192);
    }
    lay_out();
    const std::vector<Line> lines = run_lines(1000, false);
    ASSERT_EQ(lines.size(), 2u);
    // Line 2: the key change shows in both voices, with its tonic in jianpu.
    EXPECT_EQ(start_types(staff), (std::vector<int>{CLEF, KEYSIG}));
    ASSERT_EQ(start_types(jp), (std::vector<int>{KEYSIG}));
    EXPECT_EQ(line_start_symbols[jp][0].key_root, 6);
    EXPECT_EQ(line_start_symbols[jp][0].value_b, 1);

    // Line 1 again: the tune's own key and meter are not shown in jianpu.
    restore_hidden_symbols();
    for (int v : {staff, jp}) {
        // The walk has left both voices in K:G, and restoring the hidden symbols does not undo
        // that, so the tune's key and meter are put back by hand.
        voice_table[v].key = current_key;
        voice_table[v].meter = current_meter;
    }
    output_line_number = 1;
    prepare_output_line(xpos_list[0].next, 1000, false);
    EXPECT_EQ(start_types(staff), (std::vector<int>{CLEF, KEYSIG, TIMESIG}));
    EXPECT_TRUE(start_types(jp).empty());
    // A jianpu voice in another key and meter shows both on line 1.
    restore_hidden_symbols();
    voice_table[jp].key.signature = -1;
    voice_table[jp].meter.numerator = 3;
    // Set again because preparing a line clears it; a meter that differs would not appear without
    // it.
    voice_table[jp].meter.shown = 1;
    prepare_output_line(xpos_list[0].next, 1000, false);
    EXPECT_EQ(start_types(jp), (std::vector<int>{KEYSIG, TIMESIG}));
    EXPECT_EQ(line_start_symbols[jp][0].value_d, 3);
    // Its "1=" names the major tonic of the signature, not the mode's: K:Bbm is 1=bD.
    restore_hidden_symbols();
    // Five flats with tonic B flat is B flat minor, whose signature belongs to D flat major.
    // Letters are numbered so that B is 1, D is 3 and G is 6, hence the expected root of 3 with a
    // flat. The meter of 3 is still in place, but its shown flag was cleared by the previous call,
    // so only the key appears.
    voice_table[jp].key.signature = -5;
    voice_table[jp].key.tonic_letter = 1;
    voice_table[jp].key.tonic_accidental = ACC_FLAT;
    prepare_output_line(xpos_list[0].next, 1000, false);
    ASSERT_EQ(start_types(jp), (std::vector<int>{KEYSIG}));
    EXPECT_EQ(line_start_symbols[jp][0].key_root, 3);
    EXPECT_EQ(line_start_symbols[jp][0].key_root_acc, ACC_FLAT);
}

// A bar left over from the end of one line is drawn at the start of the next, with its ending,
// number and label. The voice record carries it between the lines.
TEST_F(LineBreaking, CarriedBarOpensTheNextLine)
{
    current_format.barnumbers = 5;
    const int v = add_voice();
    note(v, 16, 48);
    lay_out();
    VoiceRecord& r = voice_table[v];
    struct Case {
        int kind, number;
        const char* label;
        int drawn_kind;
        float wl;
    };
    // The room needed to the left of the bar is half the text's width plus 1. The font size is 12
    // / 0.7, about 17.14; a digit is 0.5 of it wide, which gives about 5.29, and the "B" is 0.667
    // of it, about 6.72.
    const float number_room = 0.5f * 0.5f * (12.0f / 0.7f) + 1;
    const Case cases[] = {
        {BAR_SINGLE, 5, "", BAR_THICK_BOTH, number_room},   // drawn invisible, its number still there
        {BAR_LEFT_REPEAT, 0, "", BAR_LEFT_REPEAT, 3},
        {BAR_THICK_BOTH, 0, "B", BAR_THICK_BOTH, 0.5f * 0.667f * (12.0f / 0.7f) + 1},
    };
    for (const Case& c : cases) {
        // All carry fields are filled anew for each case, as building the line start clears the
        // kind and the number.
        r.carry_bar_kind = c.kind;
        r.carry_bar_number = c.number;
        r.carry_ending = 2;
        std::strcpy(r.carry_label, c.label);
        r.layout_value = 4;
        r.meter.shown = 0;
        float width = 0;
        // Clef, key signature and bar. The meter is kept out by shown = 0 above; with it the bar
        // would not stand at index 2.
        ASSERT_EQ(build_line_start(v, width), 3) << c.kind;
        const SymbolRecord& b = line_start_symbols[v][2];
        EXPECT_EQ(b.type, BAR);
        EXPECT_EQ(b.value_a, c.drawn_kind);
        EXPECT_EQ(b.value_b, 2);
        EXPECT_EQ(b.value_d, c.number);
        EXPECT_STREQ(b.text, c.label);
        EXPECT_FLOAT_EQ(b.left_width, c.wl) << c.kind;
        EXPECT_FLOAT_EQ(width, b.x + b.right_width + 4) << c.kind;
        // Cleared after use, so the bar opens one line only and is not drawn again on the line
        // after.
        EXPECT_EQ(r.carry_bar_kind, 0);
        EXPECT_EQ(r.carry_bar_number, 0);
    }
}

TEST_F(LineBreaking, RestoreHiddenSymbols)
{
    const int v = add_voice();
    SymbolRecord& hidden = append(v, HIDDEN);
    hidden.saved_type = CLEF;
    append(v, HIDDEN);   // hidden without a type to return to
    // Goes by saved_type: the first symbol becomes a clef again, while the second has nothing
    // stored and must stay hidden rather than take on an empty type.
    restore_hidden_symbols();
    EXPECT_EQ(sym(v)[0].type, CLEF);
    EXPECT_EQ(sym(v)[1].type, HIDDEN);
}

// The forced end is looked for only up to the first column that does not fit
// the width; the lines must come out as from a search over the whole tune.
TEST_F(LineBreaking, WidthBreakAgreesWithAWholeTuneSearchForTheForcedEnd)
{
    const int v = add_voice();
    // Script lines that end at a bar and ones that end at a note.
    for (int i = 0; i < 24; ++i) {
        // The marks fall at different distances, on notes for i = 1, 6, 11 and so on, and on bars
        // for i = 3, 5, 10, 12, so that the forced end lies sometimes before and sometimes after
        // the break by width.
        note(v, 16 + i % 5, 96);
        note(v, 18, 96).line_end = i % 5 == 1;
        bar(v).line_end = i % 7 == 3 || i % 7 == 5;
    }
    for (int bars_per_staff : {0, 1, 3}) {
        // 166 widths for each setting, from lines that hardly hold one note to lines far wider
        // than most stretches between marks.
        for (float width = 40; width < 1200; width += 7) {
            SCOPED_TRACE(testing::Message() << "barsperstaff " << bars_per_staff << ", width " << width);
            current_format.barsperstaff = bars_per_staff;
            restore_hidden_symbols();
            lay_out();
            output_line_number = 0;
            int lines = 0;
            for (int c = xpos_list[0].next; c != 0 && lines < 200; ++lines) {
                ++output_line_number;
                const OutputLine l = prepare_output_line(c, width, true);
                // The reference answer: the forced end is searched without a limit and then given
                // to choose_line_break as the stop column. The limited search inside
                // prepare_output_line must lead to the same end.
                const int whole = choose_line_break(l.start, forced_line_end(l.start), width - l.start_width);
                EXPECT_EQ(l.end, whole) << "line " << lines + 1;
                set_line_x_positions(l.start, l.end, width - l.start_width);
                c = l.end;
            }
            // The tune has 72 symbols, so reaching 200 lines means the walk did not move forward;
            // the cap in the loop turns that into a failure.
            EXPECT_LT(lines, 200);
        }
    }
}

// The search has three answers: the column that starts the next line, 0 when the tune ends first,
// and -1 when the limit is reached before a forced end is found. The limit column itself is not
// examined, so a mark standing on it gives -1.
TEST_F(LineBreaking, ForcedEndSearchStopsAtItsLimit)
{
    current_format.barsperstaff = 0;
    const int v = add_voice();
    note(v, 16, 96);       // 0
    note(v, 16, 96);       // 1
    bar(v).line_end = 1;   // 2
    note(v, 16, 96);       // 3
    bar(v);                // 4
    lay_out();
    const int first = col(v, 0);
    EXPECT_EQ(forced_line_end(first), col(v, 3));
    EXPECT_EQ(forced_line_end(first, col(v, 4)), col(v, 3)) << "the mark lies before the limit";
    EXPECT_EQ(forced_line_end(first, col(v, 2)), -1) << "the mark stands at the limit";
    EXPECT_EQ(forced_line_end(first, col(v, 1)), -1);
    EXPECT_EQ(forced_line_end(col(v, 3), col(v, 4)), -1);
    EXPECT_EQ(forced_line_end(col(v, 3)), 0) << "the tune's end";
    // The same answers with bars counted: the bar at 2 ends the first line, and the bar at 4 is
    // the tune's last column, so the line after it would start at 0.
    current_format.barsperstaff = 1;
    EXPECT_EQ(forced_line_end(first, col(v, 4)), col(v, 3));
    EXPECT_EQ(forced_line_end(col(v, 3), col(v, 4)), -1);
    EXPECT_EQ(forced_line_end(col(v, 3)), 0);
}

}   // namespace
