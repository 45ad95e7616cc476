/*
 * Builds voices symbol by symbol and checks what compute_symbol_times() writes into them: a start
 * time for each symbol and a number for those bars that close a measure. Lengths count 192 to a
 * whole note, so a 4/4 measure is 192 and an eighth is 24. The call takes a symbol range and the
 * meter in force at its start, and returns the last bar number given, or 0 when the range holds no
 * bar. Tests then read time and value_d back by symbol index, so the order in which symbols are
 * added matters.
 */
#include "layout_fixture.h"

namespace {

using SymbolTimes = ScoreLayoutFixture;

// Gives a starting meter, which applies without any meter symbol in the voice.
MeterRecord meter_of(int num, int den)
{
    MeterRecord m;
    m.numerator = num;
    m.denominator = den;
    return m;
}

TEST_F(SymbolTimes, PickupAndFullFirstMeasures)
{
    struct Case {
        const char* name;
        std::vector<int> first_notes;   // lengths before the first bar
        int first_length;
        int first_number;
    };
    // A first measure shorter than 192 is a pickup and its bar keeps the counter's 7; a full or
    // overfull one moves on to 8.
    const Case cases[] = {
        {"pickup", {48}, 48, 7},
        {"full first measure", {96, 96}, 192, 8},
        {"overfull first measure", {192, 48}, 240, 8},
    };
    for (const Case& c : cases) {
        const int v = add_voice();
        for (int length : c.first_notes)
            note(v, 16, length);
        bar(v);
        note(v, 16, 192);
        bar(v);
        // Set again for each case, so that every voice starts counting from 7.
        bar_number_counter = 7;
        const int last = compute_symbol_times(0, count(v), sym(v), voice_table[v].meter_start);
        // The first bar follows the opening notes directly, so its index equals their count; the
        // next note and bar come at +1 and +2.
        const int first_bar = static_cast<int>(c.first_notes.size());
        EXPECT_EQ(sym(v)[first_bar].value_d, c.first_number) << c.name;
        EXPECT_EQ(sym(v)[first_bar + 2].value_d, c.first_number + 1) << c.name;
        EXPECT_EQ(last, c.first_number + 1) << c.name;
        EXPECT_FLOAT_EQ(sym(v)[first_bar + 2].time, static_cast<float>(c.first_length + 192)) << c.name;
    }
}

TEST_F(SymbolTimes, ShortMeasuresAndBarsStandingTogether)
{
    const int v = add_voice();
    note(v, 16, 192);           // 0
    bar(v);                     // 1: 2
    note(v, 16, 96);            // 2
    bar(v);                     // 3: half a measure, no number
    note(v, 16, 96);            // 4
    bar(v);                     // 5: the two halves make one measure: 3
    note(v, 16, 192);           // 6
    bar(v, BAR_RIGHT_REPEAT);   // 7: closes the measure with the next bar
    bar(v, BAR_LEFT_REPEAT);    // 8: 4
    note(v, 16, 192);           // 9
    bar(v);                     // 10: 5
    const int last = compute_symbol_times(0, count(v), sym(v), voice_table[v].meter_start);
    // Indexed by symbol; the loop compares only the bars, so the zeros at the notes are fillers. A
    // zero at a bar means that it closes no measure or, as at 7, that the bar standing with it
    // takes the number.
    const int numbers[] = {0, 2, 0, 0, 0, 3, 0, 0, 4, 0, 5};
    for (int i = 0; i < count(v); ++i) {
        if (sym(v)[i].type == BAR) {
            EXPECT_EQ(sym(v)[i].value_d, numbers[i]) << "symbol " << i;
        }
    }
    EXPECT_EQ(last, 5);
    EXPECT_FLOAT_EQ(sym(v)[8].time, sym(v)[7].time);
    // 192 + 96 + 96 + 192 = 576: bars take no time of their own.
    EXPECT_FLOAT_EQ(sym(v)[9].time, 192 * 3);
}

TEST_F(SymbolTimes, TupletDefaultsPerMeter)
{
    struct Case {
        // p notes are played in the time of q, over the next r notes; q = 0 asks for the default.
        int p, q, r;
        int num, den;
        int length;
        float each;   // time taken by each note of the tuplet
    };
    // Each note takes length * q / p. The default q is 3 for p = 2, 4 and 8, and 2 for 3 and 6, so
    // a duplet of 24 gives 24 * 3 / 2 = 36. For 5, 7 and 9 it depends on the meter.
    const Case cases[] = {
        {2, 0, 2, 4, 4, 24, 36},
        {3, 0, 3, 4, 4, 24, 16},
        {4, 0, 4, 4, 4, 12, 9},
        {6, 0, 6, 4, 4, 12, 4},
        {8, 0, 8, 4, 4, 12, 4.5f},
        {5, 0, 5, 6, 8, 12, 7.2f},   // compound meter: five in the time of three
        {5, 0, 5, 4, 4, 12, 4.8f},   // simple meter: five in the time of two
        {7, 0, 7, 9, 8, 12, 12.0f * 3 / 7},
        {9, 0, 9, 4, 4, 12, 12.0f * 2 / 9},
        {3, 4, 3, 4, 4, 24, 32},   // a written q wins
    };
    for (const Case& c : cases) {
        const int v = add_voice();
        voice_table[v].meter_start = meter_of(c.num, c.den);
        for (int i = 0; i < c.p; ++i) {
            SymbolRecord& s = note(v, 16, c.length);
            if (i == 0) {
                s.tuplet_p = c.p;
                s.tuplet_q = c.q;
                s.tuplet_r = c.r;
            }
        }
        // The first plain note marks where the tuplet ends, and the second shows that the scaling
        // has stopped.
        note(v, 16, 48);
        note(v, 16, 48);
        compute_symbol_times(0, count(v), sym(v), voice_table[v].meter_start);
        // The loop runs to p inclusive, so the start of the note after the tuplet, p * each, is
        // checked too.
        for (int i = 0; i <= c.p; ++i)
            EXPECT_NEAR(sym(v)[i].time, c.each * static_cast<float>(i), 1e-3f) << "p " << c.p << " meter " << c.num;
        // After the tuplet the plain lengths count again.
        EXPECT_NEAR(sym(v)[c.p + 1].time - sym(v)[c.p].time, 48, 1e-3f) << "p " << c.p;
    }
}

TEST_F(SymbolTimes, TupletCoveringFewerNotesThanItsNumber)
{
    const int v = add_voice();
    SymbolRecord& s = note(v, 16, 24);
    s.tuplet_p = 3;
    // r, not p, decides how many notes are scaled: two take 24 * 2 / 3 = 16 each, and the third
    // takes its full 24, from 32 to 56.
    s.tuplet_r = 2;
    note(v, 16, 24);
    note(v, 16, 24);
    note(v, 16, 24);
    compute_symbol_times(0, count(v), sym(v), voice_table[v].meter_start);
    EXPECT_FLOAT_EQ(sym(v)[1].time, 16);
    EXPECT_FLOAT_EQ(sym(v)[2].time, 32);
    EXPECT_FLOAT_EQ(sym(v)[3].time, 56);
}

TEST_F(SymbolTimes, MeterChangeSetsTheMeasureLength)
{
    const int v = add_voice();
    note(v, 16, 192);
    bar(v);   // 2
    meter(v, 3, 4);
    // 144 fills a measure only in 3/4; counted against 4/4 this bar would get no number.
    note(v, 16, 144);
    bar(v);   // a full 3/4 measure: 3
    compute_symbol_times(0, count(v), sym(v), voice_table[v].meter_start);
    EXPECT_EQ(sym(v)[1].value_d, 2);
    EXPECT_EQ(sym(v)[4].value_d, 3);
}

// "M:4/0" reaches the layout with a zero denominator: no division by it,
// and every bar counts as closing a measure.
TEST_F(SymbolTimes, ZeroDenominatorMeter)
{
    EXPECT_EQ(measure_length(4, 0), 0);
    EXPECT_EQ(measure_length(0, 4), 0);
    EXPECT_EQ(measure_length(-3, 4), 0);
    // 192 * 6 / 8 = 144.
    EXPECT_EQ(measure_length(6, 8), 144);

    const int v = add_voice();
    // The zero denominator comes in both ways, as the starting meter here and as a meter symbol
    // further on. Notes of 48 would not fill a 4/4 measure, yet the bars are numbered 2, 3 and 4.
    voice_table[v].meter_start = meter_of(4, 0);
    note(v, 16, 48);
    bar(v);
    note(v, 16, 48);
    bar(v);
    meter(v, 3, 0);
    note(v, 16, 48);
    bar(v);
    const int last = compute_symbol_times(0, count(v), sym(v), voice_table[v].meter_start);
    EXPECT_EQ(sym(v)[1].value_d, 2);
    EXPECT_EQ(sym(v)[3].value_d, 3);
    EXPECT_EQ(sym(v)[6].value_d, 4);
    EXPECT_EQ(last, 4);
}

TEST_F(SymbolTimes, EmptyRange)
{
    const int v = add_voice();
    EXPECT_EQ(compute_symbol_times(0, 0, sym(v), voice_table[v].meter_start), 0);
    note(v, 16, 48);
    // The range end of 5 lies past the single stored note, and without a bar the result stays 0.
    EXPECT_EQ(compute_symbol_times(0, 5, sym(v), voice_table[v].meter_start), 0);   // cut to the vector
}

}   // namespace
