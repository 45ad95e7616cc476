#include "midi_test_support.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

using namespace midi_test;

constexpr int C = 16, D = 17, E = 18, F = 19, G = 20, A = 21, B = 22;

struct SourceTest : ::testing::Test {
    TrackSource source;
    void SetUp() override { clear_rows(); }
    void TearDown() override { clear_rows(); }
    std::vector<TimedEvent> play(std::vector<SymbolRecord> symbols, int signature = 0, bool numbered = false,
                                 int lead_in = 0)
    {
        const int n = static_cast<int>(symbols.size());
        set_row(0, std::move(symbols));
        source.key = KeyRecord{};
        source.key.signature = signature;
        source.numbered_notation = numbered ? 1 : 0;
        source.Bind(0, 0, 0, n, lead_in);
        return drain(source);
    }
};

TEST_F(SourceTest, PitchOfStepsAndAccidentals)
{
    struct Case {
        int step, accidental, key;
    };
    // clang-format off
    const Case cases[] = {
        {C, 0, 60}, {14, 0, 57}, {C + 7, 0, 72}, {B - 7, 0, 59}, {1, 0, 35}, {0, 1, 0},
        {C, 1, 61}, {C, 2, 60}, {C, 3, 59}, {C, 4, 62}, {C, 5, 58},
        // clang-format on
    };
    for (const Case& c : cases) {
        source.Bind(0, 0, 0, 0, 0);
        EXPECT_EQ(source.Pitch(c.step, c.accidental), c.key) << c.step << " " << c.accidental;
    }
}

TEST_F(SourceTest, KeySignatureAndBarAccidentals)
{
    // Two sharps: C sounds C sharp; a natural holds to the bar line on its
    // own staff step only: the C an octave higher keeps the key's sharp.
    EXPECT_EQ(struck_keys(play({note(C), note(C, 48, ACC_NATURAL), note(C), note(C + 7), bar(), note(C)}, 2)),
              (std::vector<int>{61, 60, 60, 73, 61}));
    // A sharp on one F leaves the F an octave higher (and lower) alone.
    EXPECT_EQ(struck_keys(play({note(F, 48, ACC_SHARP), note(F + 7), note(F - 7), note(F), bar(), note(F)})),
              (std::vector<int>{66, 77, 53, 66, 65}));
    // Flats, and a KEYSIG on the way changing the signature (three flats: B, E, A).
    EXPECT_EQ(struck_keys(play({note(B), note(E), keysig(3, 3), note(B), note(E), note(A), note(D)}, -1)),
              (std::vector<int>{70, 64, 70, 63, 68, 62}));
    EXPECT_EQ(struck_keys(play({keysig(1, 1), note(F), note(C)})), (std::vector<int>{66, 60}));
    // A change to fewer accidentals of the same kind is one KEYSIG whose
    // accidentals from its first natural on are cancelled.
    auto fewer = [](int count, int first_natural, int kind) {
        SymbolRecord s = keysig(count, kind);
        s.value_c = first_natural;
        return s;
    };
    // D major to G major: F stays sharp, C is natural.
    EXPECT_EQ(struck_keys(play({note(C), fewer(2, 2, ACC_SHARP), note(F), note(C)}, 2)),
              (std::vector<int>{61, 66, 60}));
    // D major to C major, B flat major to F major.
    EXPECT_EQ(struck_keys(play({fewer(2, 1, ACC_SHARP), note(F), note(C)}, 2)), (std::vector<int>{65, 60}));
    EXPECT_EQ(struck_keys(play({fewer(2, 2, ACC_FLAT), note(B), note(E)}, -2)), (std::vector<int>{70, 64}));
}

// Playing from inside the score: the key changes and the accidentals of the
// bar before the start are in force.
TEST_F(SourceTest, RangeStartingInsideTheScore)
{
    SymbolRecord to_g = keysig(2, ACC_SHARP);   // D major to G major
    to_g.value_c = 2;
    const std::vector<SymbolRecord> row = {note(C), bar(),   to_g,   note(F, 48, ACC_NATURAL), note(C), note(F),
                                           bar(),   note(F), note(C)};
    struct Case {
        int start;
        std::vector<int> keys;
    } cases[] = {{0, {61, 65, 60, 65, 66, 60}}, {4, {60, 65, 66, 60}}, {5, {65, 66, 60}}, {7, {66, 60}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        set_row(0, row);
        source.key = KeyRecord{};
        source.key.signature = 2;
        source.Bind(0, 0, c.start, static_cast<int>(row.size()), 0);
        EXPECT_EQ(struck_keys(drain(source)), c.keys);
    }
}

TEST_F(SourceTest, NumberedNotationIsRelativeToTheTonic)
{
    // G major: 1 (written C) is G; the 7th (written B) is the key's F sharp,
    // and a written natural on it still sounds that sharp; a sharp gives G.
    EXPECT_EQ(struck_keys(play({note(C), note(B), note(B, 48, ACC_NATURAL), bar(), note(B, 48, ACC_SHARP)}, 1, true)),
              (std::vector<int>{67, 78, 78, 79}));
    // F major (one flat): 1 is F, 4 (written F) is B flat, and a written sharp on it is B natural.
    EXPECT_EQ(struck_keys(play({note(C), note(F), bar(), note(F, 48, ACC_SHARP)}, -1, true)),
              (std::vector<int>{65, 70, 71}));
}

TEST_F(SourceTest, SilentPitchesTakeTimeAndSendNothing)
{
    // Step 0 and the placeholder pitch (which would be key 1747) are rests.
    auto events = play({note(0), note(placeholder_pitch), note(C)});
    EXPECT_EQ(notes_only(events), (std::vector<TimedEvent>{{96, 60, 64, 2}, {144, 60, 0, 2}}));
    for (const TimedEvent& e : events)
        EXPECT_LT(e.key, 128);
}

TEST_F(SourceTest, TupletsShortenTheirNotes)
{
    // "(3" of eighths: 16 ticks each, then plain eighths again.
    auto events = play({tuplet(note(C, 24), 3), note(D, 24), note(E, 24), note(F, 24)});
    EXPECT_EQ(notes_only(events).back().time, 16 * 3 + 24);
    // "(5" without q takes q as the page does: 2 in 4/4 (24 x 2 / 5 = 9), 3
    // in 6/8 (14); the second note ends where the page puts it, in whole
    // ticks (19.2 and 28.8 cut to 19 and 28).
    for (const auto& [numerator, each, two] : {std::tuple{4, 9, 19}, std::tuple{6, 14, 28}}) {
        SCOPED_TRACE(numerator);
        voice_table[0].meter_start.numerator = numerator;
        events = play({tuplet(note(C, 24), 5), note(D, 24)});
        EXPECT_EQ(notes_only(events)[1].time, each);
        EXPECT_EQ(notes_only(events)[3].time, two);
    }
    voice_table[0].meter_start.numerator = 0;
    // p:q:r given: only r notes are shortened.
    events = play({tuplet(note(C, 24), 3, 2, 2), note(D, 24), note(E, 24)});
    EXPECT_EQ(notes_only(events).back().time, 16 + 16 + 24);
    // Chords are shortened head by head.
    events = play({tuplet(chord({{C}, {E}}, 24), 3), note(G, 24)});
    EXPECT_EQ(notes_only(events)[2].time, 16);
}

TEST_F(SourceTest, LeadInAndEmptyRange)
{
    auto events = play({note(C)}, 0, false, 96);
    EXPECT_EQ(notes_only(events), (std::vector<TimedEvent>{{96, 60, 64, 0}, {144, 60, 0, 0}}));

    set_row(0, {bar(), note(C)});
    source.Bind(0, 0, 1, 1, 0);
    MidiEventQueue queue;
    EXPECT_EQ(source.GenerateEvents(queue), 0);
    EXPECT_TRUE(queue.empty());
    source.Bind(0, 0, 0, 5000, 0);   // an end past the row is the row's end
    EXPECT_EQ(struck_keys(drain(source)), (std::vector<int>{60}));
    source.Bind(7, 0, 0, 5, 0);   // an empty row
    EXPECT_EQ(source.GenerateEvents(queue), 0);
}

TEST_F(SourceTest, SlursHoldNotesAndJoinRepeatedPitches)
{
    // Same pitch under a slur: one note-on, one note-off at the end of the second.
    EXPECT_EQ(notes_only(play({slurred(note(C), 1, 0), slurred(note(C), 0, 1)})),
              (std::vector<TimedEvent>{{0, 60, 64, 0}, {96, 60, 0, 1}}));
    // Another pitch: the held note ends as the next starts, carrying its own index.
    EXPECT_EQ(notes_only(play({slurred(note(C), 1, 0), slurred(note(D), 0, 1), note(E)})),
              (std::vector<TimedEvent>{
                  {0, 60, 64, 0}, {48, 60, 0, 0}, {48, 62, 64, 1}, {96, 62, 0, 1}, {96, 64, 64, 2}, {144, 64, 0, 2}}));
}

TEST_F(SourceTest, TiedChordsSendOnlyMarkersAtTheTie)
{
    auto events = play({chord({{C, 1}, {E, 1}}), chord({{C, 0, 1}, {E, 0, 1}})});
    EXPECT_EQ(notes_only(events),
              (std::vector<TimedEvent>{{0, 60, 64, 0}, {0, 64, 64, 0}, {96, 60, 0, 1}, {96, 64, 0, 1}}));
}

// A tie written after a note or after a chord's brackets (the parser marks
// it as a tie that is also a slur) joins every head of the same key.
TEST_F(SourceTest, TiesAcrossChordBrackets)
{
    auto tie_start = [](SymbolRecord s) {
        s.slur_starts = s.tie_starts = 1;
        return s;
    };
    auto tie_end = [](SymbolRecord s) {
        s.slur_ends = s.tie_ends = 1;
        return s;
    };
    // C-[C-E-][CE]2: the C sounds once, for all three.
    EXPECT_EQ(
        notes_only(play({tie_start(note(C)), tie_end(chord({{C, 1}, {E, 1}})), chord({{C, 0, 1}, {E, 0, 1}}, 96)})),
        (std::vector<TimedEvent>{{0, 60, 64, 0}, {48, 64, 64, 1}, {192, 60, 0, 2}, {192, 64, 0, 2}}));
    // [CE]-C: the chord's C goes on into the note, its E ends.
    EXPECT_EQ(notes_only(play({tie_start(chord({{C}, {E}})), tie_end(note(C))})),
              (std::vector<TimedEvent>{{0, 60, 64, 0}, {0, 64, 64, 0}, {48, 64, 0, 0}, {96, 60, 0, 1}}));
}

// Slurs and ties that would leave a note sounding or never strike it.
TEST_F(SourceTest, EveryNoteOnGetsItsNoteOff)
{
    struct Case {
        const char* what;
        std::vector<SymbolRecord> symbols;
        std::vector<TimedEvent> expected;
    };
    const Case cases[] = {
        {"slur still open where the range ends",
         {slurred(note(C), 1, 0), note(D)},
         {{0, 60, 64, 0}, {48, 60, 0, 0}, {48, 62, 64, 1}, {96, 62, 0, 1}}},
        {"held note followed by a chord",
         {slurred(note(C), 1, 0), slurred(chord({{E}, {G}}), 0, 1)},
         {{0, 60, 64, 0}, {48, 60, 0, 0}, {48, 64, 64, 1}, {48, 67, 64, 1}, {96, 64, 0, 1}, {96, 67, 0, 1}}},
        {"held note into a chord of the same pitch",
         {slurred(note(C), 1, 0), slurred(chord({{C}, {E}}), 0, 1)},
         {{0, 60, 64, 0}, {48, 60, 0, 0}, {48, 60, 64, 1}, {48, 64, 64, 1}, {96, 60, 0, 1}, {96, 64, 0, 1}}},
        {"chord head tied to a chord without that head",
         // clang-format off
         {chord({{C, 1}, {E}}), chord({{G}, {B}})},
         {{0, 60, 64, 0}, {0, 64, 64, 0}, {48, 64, 0, 0}, {48, 60, 0, 0}, {48, 67, 64, 1}, {48, 71, 64, 1},
          {96, 67, 0, 1}, {96, 71, 0, 1}}},
        // clang-format on
        {"last chord tied",
         {chord({{C, 1}, {E, 1}})},
         {{0, 60, 64, 0}, {0, 64, 64, 0}, {48, 60, 0, 0}, {48, 64, 0, 0}}},
        {"tied-from head with nothing sounding is struck",
         {chord({{C, 0, 1}, {E, 0, 1}})},
         {{0, 60, 64, 0}, {0, 64, 64, 0}, {48, 60, 0, 0}, {48, 64, 0, 0}}},
        {"tied chord head into a single note of that pitch",
         // clang-format off
         {chord({{C, 1}, {E}}), [] { SymbolRecord s = note(C); s.heads[0].tied_from = 1; return s; }()},
         {{0, 60, 64, 0}, {0, 64, 64, 0}, {48, 64, 0, 0}, {96, 60, 0, 1}}},
        // clang-format on
        {"held note followed by a rest",
         {slurred(note(C), 1, 0), rest(), slurred(note(D), 0, 1)},
         {{0, 60, 64, 0}, {48, 60, 0, 0}, {96, 62, 64, 2}, {144, 62, 0, 2}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(notes_only(play(c.symbols)), c.expected) << c.what;
}

}   // namespace
