/*
 * Checks the layout arithmetic that runs before anything is drawn: spacing curves, symbol heights,
 * chord head placement, stems, beam groups, staff heights and the index scans over a voice. Most
 * tests build a small voice through the fixture's helpers, run one or two passes over its symbols,
 * and read the results back by index through sym(v). The passes write into the symbols in place,
 * so their order matters: set_symbol_y has to fill in the head heights before set_stems works from
 * them. The chord tests skip the voice and hand a single SymbolRecord straight to
 * place_chord_heads.
 */
#include "layout_fixture.h"

#include "render/tab_counts.h"

namespace {

using SymbolGeometry = ScoreLayoutFixture;

// A head displacement as the head's fields hold it (whole points while those
// fields are integers).
float as_head_offset(float v) { return static_cast<float>(static_cast<decltype(NoteHead::x_offset)>(v)); }
// The same round trip for the shift field: 8.5 comes back as 8 if the field is an integer and as
// 8.5 if it is a float, so the expectations hold for either type.
float as_head_shift(float v) { return static_cast<float>(static_cast<decltype(NoteHead::shift)>(v)); }

// The curve value at a point divided by the value at a quarter, worked out
// by hand for the default strictness 0.8 (f0p 0.016, f0x 0.024): the
// quarter-note values of the two quadratics are 0.331 and 0.409.
TEST_F(SymbolGeometry, WidthAndStretchCurves)
{
    struct Case {
        float duration;
        float width;
        float stretch;
    };
    // Lengths count 48 to the quarter and 192 to the whole note, and the quadratics take length /
    // 192. For 24 that is 0.125: width (0.016 + 0.125 * 1.306) / 0.331, about 0.54. At 96 and 192
    // the undivided width curve gives 0.6 and 1.
    const Case cases[] = {
        {0, 0.016f / 0.331f, 0.024f / 0.409f},
        {48, 1.0f, 1.0f},
        {96, 0.6f / 0.331f, 0.7f / 0.409f},
        {192, 1.0f / 0.331f, 1.0f / 0.409f},
        {24, (0.016f + 0.125f * (1.352f - 0.368f * 0.125f)) / 0.331f,
         (0.024f + 0.125f * (1.728f - 0.752f * 0.125f)) / 0.409f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(note_width_curve(c.duration), c.width, 1e-4f) << c.duration;
        EXPECT_NEAR(note_stretch_curve(c.duration), c.stretch, 1e-4f) << c.duration;
    }
    // The quarter is the divisor of both curves, so it must come out as 1 to float precision,
    // tighter than the 1e-4 of the table.
    EXPECT_FLOAT_EQ(note_width_curve(48), 1.0f);
    EXPECT_FLOAT_EQ(note_stretch_curve(48), 1.0f);

    // Strictness 1 puts the curve through 0 at length 0.
    set_spacing_style(1.0f);
    EXPECT_FLOAT_EQ(note_width_curve(0), 0.0f);
    EXPECT_FLOAT_EQ(note_stretch_curve(0), 0.0f);
    // The divisor is the quarter value of the curve in force, so a changed strictness still leaves
    // the quarter at 1.
    EXPECT_NEAR(note_width_curve(48), 1.0f, 1e-6f);
}

TEST_F(SymbolGeometry, SymbolYFromPitchesAndClefOffset)
{
    const int v = add_voice();
    // Heights follow 3 * pitch - 54, so pitch 16 gives -6 and pitch 22 gives 12, the middle line.
    note(v, {16, 18, 20}, 48);              // C E G: -6, 0, 6
    SymbolRecord& bass = note(v, 22, 48);   // B with a clef offset
    bass.clef_offset = -6;
    rest(v, 48);
    set_symbol_y(0, count(v), sym(v));

    const SymbolRecord& chord = sym(v)[0];
    // Before stems are set, y is that of the lowest head. After set_stems a chord with its stem
    // down has y on its top head instead, as "chord down" in StemTable shows.
    EXPECT_FLOAT_EQ(chord.y, -6);
    EXPECT_EQ(chord.ymin, -6);
    EXPECT_EQ(chord.ymax, 6);
    EXPECT_EQ(chord.yavg, 0);
    EXPECT_FLOAT_EQ(chord.ymax_f, 6);
    // The clef offset is added in points, not in pitch steps: 12 - 6 = 6.
    EXPECT_FLOAT_EQ(sym(v)[1].y, 6);
    EXPECT_FLOAT_EQ(sym(v)[2].y, 12);   // rests sit on the middle line
    // A rest's lower bound is worked out as if from pitch 14, which gives -12, well below its y of
    // 12.
    EXPECT_EQ(sym(v)[2].ymin, 3 * 14 - 54);
}

// One chord and its expected placement. The entries of order and offsets belong together by index,
// and stem is 1 for up, -1 for down and 0 for none.
struct ChordCase {
    const char* name;
    std::vector<int> pitches;
    int stem;
    int length;
    std::vector<int> order;       // pitches after placement
    std::vector<float> offsets;   // x offsets after placement
};

// Heads end up sorted from the top down for an up stem and from the bottom up otherwise. Placement
// can be followed from the last entry, which keeps offset 0: a head one step from an undisplaced
// neighbour moves aside, and the one after a displaced head returns to 0. Four seconds up
// therefore read, from the lowest, 0, 7.8, 0, 7.8.
TEST_F(SymbolGeometry, ChordHeadPlacementUpAndDown)
{
    const ChordCase cases[] = {
        {"C-D-E up", {16, 17, 18}, 1, 48, {18, 17, 16}, {0, 7.8f, 0}},
        {"C-D-E down", {18, 16, 17}, -1, 48, {16, 17, 18}, {0, -7.8f, 0}},
        {"second up", {16, 17}, 1, 48, {17, 16}, {7.8f, 0}},
        {"second down", {17, 16}, -1, 48, {16, 17}, {-7.8f, 0}},
        {"thirds", {16, 18, 20}, 1, 48, {20, 18, 16}, {0, 0, 0}},
        {"whole second", {16, 17}, 0, 192, {16, 17}, {-10, 0}},
        {"four seconds up", {16, 17, 18, 19}, 1, 48, {19, 18, 17, 16}, {7.8f, 0, 7.8f, 0}},
    };
    for (const ChordCase& c : cases) {
        SymbolRecord s;
        s.head_count = static_cast<int>(c.pitches.size());
        for (int p : c.pitches) {
            NoteHead h;
            h.pitch = p;
            h.length = c.length;
            s.heads.push_back(h);
        }
        s.length = c.length;
        // The head has to be identified before placement because the displacement depends on it:
        // 7.8 for the quarter heads here, 10 for the whole notes. The stem is set afterwards, so
        // placement sees the case's own direction.
        identify_note_head(s, 0);
        s.stem = c.stem;
        place_chord_heads(s);
        for (std::size_t i = 0; i < c.order.size(); ++i) {
            EXPECT_EQ(s.heads[i].pitch, c.order[i]) << c.name << " head " << i;
            EXPECT_FLOAT_EQ(static_cast<float>(s.heads[i].x_offset), as_head_offset(c.offsets[i]))
                << c.name << " head " << i;
        }
        // Both extents start at 0 because the undisplaced column counts too. They are compared
        // without the head field's rounding, so layout_c and layout_d must keep 7.8 even where the
        // head itself holds 7.
        float lo = 0;
        float hi = 0;
        for (float x : c.offsets) {
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        EXPECT_FLOAT_EQ(s.layout_c, lo) << c.name;
        EXPECT_FLOAT_EQ(s.layout_d, hi) << c.name;
    }
}

// An up stem reverses these two heads, so the tie, slur and accidental must travel with their
// pitch rather than stay at their index.
TEST_F(SymbolGeometry, ChordHeadsKeepTheirTiesAndSlurs)
{
    SymbolRecord s;
    s.head_count = 2;
    s.heads.resize(2);
    s.heads[0].pitch = 16;
    s.heads[0].tie = 1;
    s.heads[0].accidental = ACC_SHARP;
    s.heads[1].pitch = 20;
    s.heads[1].slur_start = 2;
    s.stem = 1;
    s.head_kind = 1;
    place_chord_heads(s);
    EXPECT_EQ(s.heads[0].pitch, 20);
    EXPECT_EQ(s.heads[0].slur_start, 2);
    // The tie has left this slot with pitch 16; a reorder that moved pitches alone would leave a 1
    // here.
    EXPECT_EQ(s.heads[0].tie, 0);
    EXPECT_EQ(s.heads[1].pitch, 16);
    EXPECT_EQ(s.heads[1].tie, 1);
    EXPECT_EQ(s.heads[1].accidental, ACC_SHARP);
}

TEST_F(SymbolGeometry, AccidentalShifts)
{
    // Single heads: the plain distance, more for whole notes.
    SymbolRecord single;
    single.heads.resize(1);
    single.head_count = 1;
    single.head_kind = 1;
    place_chord_heads(single);
    EXPECT_FLOAT_EQ(static_cast<float>(single.heads[0].shift), 8);
    // The same record is placed again with another head kind, so the shift must be computed afresh
    // and not added to the 8 already there.
    single.head_kind = 3;
    place_chord_heads(single);
    EXPECT_FLOAT_EQ(static_cast<float>(single.heads[0].shift), 11);

    // Sharps a third apart: the lower one steps two columns left.
    SymbolRecord s;
    s.head_count = 2;
    s.heads.resize(2);
    s.heads[0].pitch = 16;
    s.heads[0].accidental = ACC_SHARP;
    s.heads[1].pitch = 18;
    s.heads[1].accidental = ACC_SHARP;
    s.head_kind = 1;
    s.stem = 1;
    place_chord_heads(s);
    EXPECT_EQ(s.heads[0].pitch, 18);
    EXPECT_FLOAT_EQ(static_cast<float>(s.heads[0].shift), as_head_shift(8.5f));
    // Index 1 is the lower head, pitch 16, after the up-stem reorder. Its sharp stands 6 further
    // out than the 8.5 of the upper one, 14.5 before any rounding by the field.
    EXPECT_FLOAT_EQ(static_cast<float>(s.heads[1].shift), as_head_shift(8.5f + 6));

    // An octave apart: no collision, both at the plain distance.
    s.heads[0].pitch = 16;
    // Both sharps are still set from above, and 16 to 23 is seven steps. The 14.5 of the earlier
    // placement must not linger.
    s.heads[1].pitch = 23;
    place_chord_heads(s);
    EXPECT_FLOAT_EQ(static_cast<float>(s.heads[0].shift), as_head_shift(8.5f));
    EXPECT_FLOAT_EQ(static_cast<float>(s.heads[1].shift), as_head_shift(8.5f));
}

// A chord with the direction, y and stem end it should get; y and stem_end are both heights in
// points.
struct StemCase {
    const char* name;
    std::vector<int> pitches;
    int length;
    int stem;
    float y;
    float stem_end;
};

TEST_F(SymbolGeometry, StemTable)
{
    // A single quarter's stem is 20 long: -6 + 20 = 14 going up, 27 - 20 = 7 going down. A chord's
    // stem reaches 16 past the head nearest its end, so heads at -6 and 0 give 16. Short notes get
    // longer stems, 23 up and 24 down for a 32nd and 28 for the 64th. Without a stem, stem_end
    // equals y.
    const StemCase cases[] = {
        {"low quarter", {16}, 48, 1, -6, 14},  {"middle line", {22}, 48, -1, 12, -8},
        {"high quarter", {27}, 48, -1, 27, 7}, {"whole note", {16}, 192, 0, -6, -6},
        {"chord up", {16, 18}, 48, 1, -6, 16}, {"chord down", {25, 27}, 48, -1, 27, 5},
        {"32nd up", {16}, 6, 1, -6, 17},       {"32nd down", {27}, 6, -1, 27, 3},
        {"64th up", {16}, 3, 1, -6, 22},
    };
    for (const StemCase& c : cases) {
        const int v = add_voice();
        SymbolRecord& s = note(v, c.pitches, c.length);
        // Marking the note as both start and end makes it a beam group of its own, so no neighbour
        // decides its stem.
        s.beam_start = s.beam_end = 1;
        set_symbol_y(0, count(v), sym(v));
        set_stems(0, count(v), sym(v));
        EXPECT_EQ(sym(v)[0].stem, c.stem) << c.name;
        EXPECT_FLOAT_EQ(sym(v)[0].y, c.y) << c.name;
        EXPECT_FLOAT_EQ(sym(v)[0].stem_end, c.stem_end) << c.name;
    }
}

TEST_F(SymbolGeometry, StemsFollowNeighboursAndGroups)
{
    const int v = add_voice();
    note(v, 21, 48);   // yavg 9: up
    note(v, 22, 48);   // middle line, close to the last: keeps up
    note(v, 16, 48);   // low: up
    note(v, 22, 48);   // middle line, 18 from the last: down
    bar(v);
    note(v, 22, 48);                      // after a bar: down
    // Heights 24, -6 and 27 average 15, above the middle line at 12, so the low note inside the
    // group gets a down stem too. The later pair, -6 and 27, averages 10.5 and goes up as a whole.
    SymbolRecord& g1 = note(v, 26, 24);   // high group: all down
    g1.beam_start = 1;
    note(v, 16, 24);
    SymbolRecord& g3 = note(v, 27, 24);
    g3.beam_end = 1;
    SymbolRecord& l1 = note(v, 16, 24);   // low group: all up
    l1.beam_start = 1;
    SymbolRecord& l2 = note(v, 27, 24);
    l2.beam_end = 1;
    set_symbol_y(0, count(v), sym(v));
    set_stems(0, count(v), sym(v));
    // One entry per symbol of the voice, the bar included, so that the indices line up. The 0 at
    // index 4 belongs to the bar and is not compared.
    const int expected[] = {1, 1, 1, -1, 0, -1, -1, -1, -1, 1, 1};
    for (int i = 0; i < count(v); ++i) {
        if (sym(v)[i].type == NOTE) {
            EXPECT_EQ(sym(v)[i].stem, expected[i]) << "symbol " << i;
        }
    }

    // In this mode stems go down whatever the pitch. Symbols 0 and 9 were up after the first run,
    // so the second run must overwrite stems that are already set.
    bagpipe_key = 1;
    set_stems(0, count(v), sym(v));
    EXPECT_EQ(sym(v)[0].stem, -1);
    EXPECT_EQ(sym(v)[9].stem, -1);
}

TEST_F(SymbolGeometry, BeamGroupsEndAtNotesWithoutFlags)
{
    const int v = add_voice();
    beamed_eighths(v, 2);
    note(v, 22, 48);
    note(v, 22, 24);
    note(v, 22, 24);
    // Clears whatever marks the symbols carry, so those checked below come from set_beam_groups.
    for (SymbolRecord& s : sym(v))
        s.beam_start = s.beam_end = 0;
    set_beam_groups(0, count(v), sym(v), STYLE_STAFF);
    // The quarter at index 2 has no flag: it is its own start and end, closes the group before it
    // and opens the next. The outer ends of the range get no mark, hence 0 for the first start and
    // the last end.
    const int starts[] = {0, 0, 1, 1, 0};
    const int ends[] = {0, 1, 1, 0, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(sym(v)[i].beam_start, starts[i]) << i;
        EXPECT_EQ(sym(v)[i].beam_end, ends[i]) << i;
    }
}

TEST_F(SymbolGeometry, TablatureBeamGroupsUseTheTabFlagRuleAndRests)
{
    const int v = add_voice(STYLE_TAB);
    note(v, 1, 24);
    rest(v, 48);   // a quarter rest stands alone in tablature
    note(v, 2, 12);
    note(v, 3, 12);
    for (SymbolRecord& s : sym(v))
        s.flags = 0;   // the staff flags are not what decides here
    // By the tablature rule the lengths 24, 48, 12 and 12 have 1, 0, 2 and 2 flags, so the rest
    // splits the groups just as an unflagged note would.
    set_beam_groups(0, count(v), sym(v), STYLE_TAB);
    EXPECT_EQ(sym(v)[0].beam_end, 1);
    EXPECT_EQ(sym(v)[1].beam_start, 1);
    EXPECT_EQ(sym(v)[1].beam_end, 1);
    EXPECT_EQ(sym(v)[2].beam_start, 1);
    EXPECT_EQ(sym(v)[3].beam_end, 0);
}

TEST(TabCounts, FlagCountByLength)
{
    // Lengths on both sides of each step, such as 192 and 191 or 48 and 47. Negative counts stand
    // for notes longer than a quarter, and lengths under 3 fall back to 0.
    const int cases[][2] = {{384, -2},
                            {192, -2},
                            {191, -1},
                            {96, -1},
                            {95, 0},
                            {48, 0},
                            {47, 1},
                            // clang-format off
                            {24, 1},   {23, 2},   {12, 2},   {11, 3}, {6, 3},  {5, 4},  {3, 4},
                            {2, 0},    {0, 0}};
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(tab_flag_count(c[0]), c[1]) << c[0];
    EXPECT_EQ(tab_line_count, 6);
}

TEST_F(SymbolGeometry, StaffHeight)
{
    const int staff = add_voice();
    const int tab = add_voice(STYLE_TAB);
    const int italian7 = add_voice(STYLE_TAB);
    voice_table[tab].key.clef_type = CLEF_STANDARDTAB;
    voice_table[italian7].key.clef_type = 53;
    const float s = current_format.tabstringsep;
    EXPECT_FLOAT_EQ(staff_height(staff, 1), 24);
    // Six strings leave five gaps. A second argument of 1 adds 20 to a tablature, and clef type 53
    // adds another 0.8 of a gap; a plain staff stays at 24.
    EXPECT_FLOAT_EQ(staff_height(tab, 0), 5 * s);
    EXPECT_FLOAT_EQ(staff_height(tab, 1), 5 * s + 20);
    EXPECT_FLOAT_EQ(staff_height(italian7, 1), 5 * s + 0.8f * s + 20);
    // An index below the voice table must not be looked up; it gets the plain staff height.
    EXPECT_FLOAT_EQ(staff_height(-1, 1), 24);
}

TEST_F(SymbolGeometry, StaffEndIsAppendedOnceAndRemovedAlone)
{
    const int v = add_voice();
    note(v, 16, 48);
    append_staff_end(v);
    // The second call must change nothing: the voice keeps one note and one staff end.
    append_staff_end(v);
    ASSERT_EQ(count(v), 2);
    EXPECT_EQ(sym(v)[1].type, STAFF_END);
    EXPECT_EQ(sym(v)[1].value_a, 120);
    EXPECT_EQ(sym(v)[1].value_c, 120);
    EXPECT_EQ(voice_table[v].staff_end_added, 1);

    // A symbol appended after the staff end survives its removal.
    bar(v);
    // The staff end is now in the middle, at index 1, so removal has to find it by type and not
    // drop the last symbol. The repeated call further down finds none and leaves the voice alone.
    remove_staff_end(v);
    ASSERT_EQ(count(v), 2);
    EXPECT_EQ(sym(v)[0].type, NOTE);
    EXPECT_EQ(sym(v)[1].type, BAR);
    remove_staff_end(v);
    EXPECT_EQ(count(v), 2);
}

TEST_F(SymbolGeometry, IndexScans)
{
    const int v = add_voice();
    note(v, 16, 48);        // 0
    bar(v);                 // 1
    append(v, HIDDEN);      // 2
    append(v, STAFF_END);   // 3
    rest(v, 48);            // 4
    append(v, HIDDEN);      // 5
    note(v, 16, 48);        // 6
    EXPECT_EQ(next_note_or_rest(0, count(v), sym(v)), 4);
    // The end index is exclusive: the note at 6 lies just outside the range, and the scan starts
    // after index 4.
    EXPECT_EQ(next_note_or_rest(4, 6, sym(v)), -1);
    EXPECT_EQ(prev_note_or_rest(4, sym(v)), 0);
    EXPECT_EQ(prev_note_or_rest(0, sym(v)), -1);
    // The walk steps over the hidden symbol at 5 and accepts a rest as a neighbour.
    EXPECT_EQ(adjacent_prev_note(6, sym(v)), 4);
    EXPECT_EQ(adjacent_prev_note(4, sym(v)), -1);   // the bar stops the walk
    EXPECT_EQ(adjacent_prev_note(0, sym(v)), -1);
    int a = 1;
    int b = 2;
    swap_ints(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
}

}   // namespace
