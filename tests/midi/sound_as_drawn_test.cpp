// Notes that sound as the page draws them: a tie carries its note's
// accidental over the bar line and an ending begun inside a bar does not end
// it, the 8 of an octave clef moves the sound by an octave, a tie on a
// tablature head holds the fret, and tuplets last as long as they are drawn,
// also where playback starts inside one.
#include "midi_test_support.h"

#include "engine/engine_entry.h"
#include "midi/playback.h"
#include "platform/device_context_painter.h"
#include "tests/engine_state_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace midi_test;

constexpr int C = 16, F = 19, A = 21, B = 22;

// (start, key, end) of every sounding note, in the order struck.
using Spans = std::vector<std::array<long long, 3>>;

Spans spans(const std::vector<TimedEvent>& events)
{
    Spans out;
    std::map<int, std::vector<std::size_t>> open;
    for (const TimedEvent& e : events) {
        if (e.key == 0)
            continue;
        if (e.velocity != 0) {
            open[e.key].push_back(out.size());
            out.push_back({e.time, e.key, -1});
        } else if (!open[e.key].empty()) {
            out[open[e.key].front()][2] = e.time;
            open[e.key].erase(open[e.key].begin());
        }
    }
    return out;
}

SymbolRecord tie_start(SymbolRecord s)
{
    s.slur_starts = s.tie_starts = 1;
    return s;
}
SymbolRecord tie_end(SymbolRecord s)
{
    s.slur_ends = s.tie_ends = 1;
    return s;
}
SymbolRecord clef(int type)
{
    SymbolRecord s;
    s.type = CLEF;
    s.value_a = type;
    return s;
}
SymbolRecord ending_alone()
{
    SymbolRecord s = bar();
    s.value_a = BAR_NONE;
    s.value_b = 1;
    return s;
}
SymbolRecord head_tied(SymbolRecord s)
{
    s.heads[0].tie = 1;
    return s;
}
SymbolRecord head_tied_from(SymbolRecord s)
{
    s.heads[0].tied_from = 1;
    return s;
}

struct SoundAsDrawn : ::testing::Test {
    void SetUp() override { clear_rows(); }
    void TearDown() override { clear_rows(); }
};

TEST_F(SoundAsDrawn, SourcePlaysWhatThePageShows)
{
    struct Case {
        const char* what;
        std::vector<SymbolRecord> row;
        int signature;
        Spans want;
    };
    const Case cases[] = {
        {"a sharp tied over the bar line goes on sounding; the next note is natural again",
         {note(C, 48, ACC_SHARP), tie_start(note(C)), bar(), tie_end(note(C)), note(C)},
         0,
         {{0, 61, 48}, {48, 61, 144}, {144, 60, 192}}},
        {"a flat of the key signature's letter tied over the bar",
         {tie_start(note(B, 48, ACC_FLAT)), bar(), tie_end(note(B)), note(B)},
         0,
         {{0, 70, 96}, {96, 71, 144}}},
        {"a chord tied over the bar with a sharp on one head",
         {tie_start(chord({{F, 0, 0, ACC_SHARP}, {A}})), bar(), tie_end(chord({{F}, {A}})), chord({{F}, {A}})},
         0,
         {{0, 66, 96}, {0, 69, 96}, {96, 65, 144}, {96, 69, 144}}},
        {"heads tied inside a chord keep the key's sharp cancelled by a written natural",
         {chord({{F, 1, 0, ACC_NATURAL}, {A, 1}}), bar(), chord({{F, 0, 1}, {A, 0, 1}})},
         1,
         {{0, 65, 96}, {0, 69, 96}}},
        {"a sign written on the tied head is its own",
         {tie_start(note(C, 48, ACC_SHARP)), bar(), tie_end(note(C, 48, ACC_NATURAL))},
         0,
         {{0, 61, 48}, {48, 60, 96}}},
        {"an ending that starts inside a bar draws no bar line: the sharp holds",
         {note(F, 48, ACC_SHARP), ending_alone(), note(F), bar(), note(F)},
         0,
         {{0, 66, 48}, {48, 66, 96}, {96, 65, 144}}},
        {"treble clef with an 8 below sounds an octave under the heads",
         {clef(CLEF_TREBLE_DOWN8), note(C + 7), clef(CLEF_TREBLE), note(C + 7)},
         0,
         {{0, 60, 48}, {48, 72, 96}}},
        {"treble and bass clefs with an 8 above sound an octave over the heads",
         {clef(CLEF_TREBLE_UP8), note(C), clef(CLEF_BASS_UP8), note(C - 7), clef(CLEF_BASS_DOWN8), note(C)},
         0,
         {{0, 72, 48}, {48, 60, 96}, {96, 48, 144}}},
        {"a tie on a single head holds it into the same key",
         {head_tied(note(C, 24)), head_tied_from(note(C, 24)), note(C)},
         0,
         {{0, 60, 48}, {48, 60, 96}}},
        {"a tie on a single head into another key (a hammer-on) strikes it",
         {head_tied(note(C, 24)), note(C + 1, 24)},
         0,
         {{0, 60, 24}, {24, 62, 48}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrackSource source;
        const int n = static_cast<int>(c.row.size());
        set_row(0, c.row);
        source.key = KeyRecord{};
        source.key.signature = c.signature;
        source.Bind(0, 0, 0, n, 0);
        EXPECT_EQ(spans(drain(source)), c.want);
    }
}

// A tuplet lasts as long as the page draws it: its notes are cut to whole
// ticks at the page's times, not each by itself. The note after the group
// is a plain one.
TEST_F(SoundAsDrawn, TupletsEndWhereThePagePutsTheirEnd)
{
    auto group = [](std::vector<SymbolRecord> notes, int p, int q) {
        notes[0] = tuplet(notes[0], p, q, static_cast<int>(notes.size()) - 1);
        return notes;
    };
    struct Case {
        const char* what;
        std::vector<SymbolRecord> row;
        std::vector<long long> onsets;
    };
    const Case cases[] = {
        {"five sixteenths in the time of two eighths",
         group({note(C, 12), note(C + 1, 12), note(C + 2, 12), note(C + 3, 12), note(C + 4, 12), note(C + 5)}, 5, 2),
         {0, 4, 9, 14, 19, 24}},
        {"five eighths in the time of three",
         group({note(C, 24), note(C + 1, 24), note(C + 2, 24), note(C + 3, 24), note(C + 4, 24), note(C + 5)}, 5, 3),
         {0, 14, 28, 43, 57, 72}},
        {"a chord in the tuplet gets its tick on every head",
         group({note(C, 12), chord({{C + 2}, {C + 4}}, 12), note(C + 1, 12), note(C + 2, 12), note(C + 3, 12),
                note(C + 5)},
               5, 2),
         {0, 4, 4, 9, 14, 19, 24}},
        {"seven in the time of four with a rest among them",
         group({note(C, 12), rest(12), note(C, 12), note(C, 12), note(C, 12), note(C, 12), note(C, 12), note(C + 7)}, 7,
               4),
         {0, 13, 20, 27, 34, 41, 48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrackSource source;
        set_row(0, c.row);
        source.Bind(0, 0, 0, static_cast<int>(c.row.size()), 0);
        std::vector<long long> onsets;
        for (const auto& n : spans(drain(source)))
            onsets.push_back(n[0]);
        EXPECT_EQ(onsets, c.onsets);
    }
}

// Played from inside the score: a note tied on from before the range sounds
// what it was tied from, and an octave clef before the range is in force.
TEST_F(SoundAsDrawn, RangeStartingAtATiedNote)
{
    const std::vector<SymbolRecord> row = {clef(CLEF_TREBLE_DOWN8), note(C + 7, 48, ACC_SHARP),
                                           tie_start(note(C + 7)),  bar(),
                                           tie_end(note(C + 7)),    note(C + 7)};
    struct Case {
        int start;
        Spans want;
    } cases[] = {{2, {{0, 61, 96}, {96, 60, 144}}}, {4, {{0, 61, 48}, {48, 60, 96}}}, {5, {{0, 60, 48}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        TrackSource source;
        set_row(0, row);
        source.Bind(0, 0, c.start, static_cast<int>(row.size()), 0);
        EXPECT_EQ(spans(drain(source)), c.want);
    }
}

// Played from inside a tuplet: the notes left in it keep their tuplet
// length, and the tuplet still ends where the page puts its end.
TEST_F(SoundAsDrawn, RangeStartingInsideATuplet)
{
    const std::vector<SymbolRecord> row = {
        tuplet(note(C, 12), 5, 2, 5), note(C, 12), note(C, 12), note(C, 12), note(C, 12), note(C + 1)};
    struct Case {
        int start;
        std::vector<long long> onsets;
    } cases[] = {{1, {0, 5, 10, 15, 20}}, {3, {0, 5, 10}}, {5, {0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        TrackSource source;
        set_row(0, row);
        source.Bind(0, 0, c.start, static_cast<int>(row.size()), 0);
        std::vector<long long> onsets;
        for (const auto& n : spans(drain(source)))
            onsets.push_back(n[0]);
        EXPECT_EQ(onsets, c.onsets);
    }
}

// Jianpu shows no clef: its octave dots alone set the octave.
TEST_F(SoundAsDrawn, JianpuIgnoresOctaveClefs)
{
    TrackSource source;
    set_row(0, {clef(CLEF_TREBLE_DOWN8), note(C)});
    source.numbered_notation = 1;
    source.Bind(0, 0, 0, 2, 0);
    EXPECT_EQ(spans(drain(source)), (Spans{{0, 60, 48}}));
}

// The same through the engine run and the layout the player reads.
class SoundAsDrawnScore : public EngineStateTest {};

TEST_F(SoundAsDrawnScore, ScriptsSoundAsDrawn)
{
    struct Case {
        const char* what;
        std::string body;
        std::vector<int> keys;   // struck, in order
    } cases[] = {
        {"K: treble-8", "K:C treble-8\nC c |]\n", {60, 72}},
        {"K: treble+8", "K:C treble+8\nC c |]\n", {60, 72}},
        {"tie over the bar", "K:C\n^c2- | c2 c2 |]\n", {73, 72}},
        {"tablature tie on one fret", "K:C\nV:1 style=tab\nc0-c0 d2 |]\n", {55, 52}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(run_script("X:1\nT:t\nM:4/4\nL:1/4\n" + c.body, LineBreaking::one_line), script_run_ok);
        {
            auto bitmap = lorv::create_bitmap(64, 64, 32);
            lorv::ImageDeviceContext dc(bitmap);
            draw_continuous(dc);
        }
        int row = 0;
        if (voice_table[0].style == STYLE_TAB) {
            play_row_count = voice_count;
            row = store_pitched_copy(0);
            ASSERT_GE(row, 0);
        }
        TrackSource source;
        configure_source(source, 0, 0);
        source.Bind(row, 0, 0, static_cast<int>(laid_out_symbols[static_cast<std::size_t>(row)].size()), 0);
        EXPECT_EQ(struck_keys(drain(source)), c.keys);
    }
}

// A key change in a numbered-notation voice: the "1=" its KEYSIG names is the
// key the digit 1 sounds, in every mode.
TEST_F(SoundAsDrawnScore, JianpuKeyChangeNamesTheKeyOneSounds)
{
    struct Case {
        const char* key;
        int letter, accidental;   // of the label: A 0 .. G 6; 1 sharp, 2 none, 3 flat
        int one;                  // pitch class that the digit 1 sounds
    } cases[] = {
        {"Am", 2, 2, 0},  {"Dm", 5, 2, 5},  {"Edor", 3, 2, 2}, {"Gmix", 2, 2, 0}, {"Bloc", 2, 2, 0},
        {"F#m", 0, 2, 9}, {"Bbm", 3, 3, 1}, {"none", 2, 2, 0}, {"C#", 2, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // From F# (six sharps), which none of the cases has, so each is a change.
        const std::string script =
            std::string("X:1\nT:t\nM:4/4\nL:1/4\nK:F#\nV:1 style=jianpu\n[V:1] C |[K:") + c.key + "] C |]\n";
        ASSERT_EQ(run_script(script, LineBreaking::one_line), script_run_ok);
        const std::vector<SymbolRecord>& symbols = voice_symbols[0];
        const SymbolRecord* last_key = nullptr;
        for (const SymbolRecord& s : symbols)
            if (s.type == KEYSIG)
                last_key = &s;
        ASSERT_NE(last_key, nullptr);
        EXPECT_EQ(last_key->key_root, c.letter);
        EXPECT_EQ(last_key->key_root_acc, c.accidental);
        {
            auto bitmap = lorv::create_bitmap(64, 64, 32);
            lorv::ImageDeviceContext dc(bitmap);
            draw_continuous(dc);
        }
        TrackSource source;
        configure_source(source, 0, 0);
        source.Bind(0, 0, 0, static_cast<int>(laid_out_symbols[0].size()), 0);
        const std::vector<int> keys = struck_keys(drain(source));
        ASSERT_EQ(keys.size(), 2u);
        EXPECT_EQ(keys[0] % 12, 6);   // 1 in F#
        EXPECT_EQ(keys[1] % 12, c.one);
    }
}

}   // namespace
