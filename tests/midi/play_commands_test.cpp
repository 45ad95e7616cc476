#include "midi_test_support.h"

#include "midi/midi_export.h"
#include "midi/play_commands.h"
#include "midi/playback.h"
#include "notation/engine.h"
#include "render/output.h"
#include "tests/engine_state_fixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <set>

namespace {

using namespace midi_test;

// Pitches count staff steps, not semitones: C, D, E and F sound as keys 60, 62, 64 and 65. Adding
// 7 therefore raises a note by an octave, which is 12 keys.
constexpr int C = 16, D = 17, E = 18, F = 19;

// Symbols one after the other from time 0, 40 points apart.
std::vector<SymbolRecord> timed(std::vector<SymbolRecord> symbols)
{
    float t = 0, x = 20;
    for (SymbolRecord& s : symbols) {
        // A symbol starts where the lengths before it end. Lengths 48, 96, 48, 48 give times 0,
        // 48, 144, 192, while x grows by 40 whatever the length.
        s.time = t;
        s.x = x;
        t += static_cast<float>(s.length);
        x += 40;
    }
    return symbols;
}

struct PlayCommands : EngineStateTest {
    PlayerRig rig;
    void SetUp() override
    {
        EngineStateTest::SetUp();
        clear_rows();
        voice_count = 0;
        last_row = -1;
        // -1 marks a row that holds no voice. Zeros here would make the rows claim voice 0.
        std::fill(std::begin(RowVoice), std::end(RowVoice), -1);
        current_key = KeyRecord{};
        // 120 beats of a 1/4 unit make 5760 ticks a minute, so a tick is 10 ms after truncation.
        // The strike distances checked below depend on this.
        tempo_bpm = 120;
        tempo_unit_num = 1;
        tempo_unit_den = 4;
        for (VoiceRecord& v : voice_table)
            v = VoiceRecord{};
    }
    void TearDown() override
    {
        rig.player.Stop();
        rig.player.Clear();
        clear_rows();
        voice_count = 0;
        last_row = -1;
        EngineStateTest::TearDown();
    }
    // A voice of the table; shown voices get the next row.
    void voice(int index, std::vector<SymbolRecord> symbols, int play = 1, bool shown = true)
    {
        VoiceRecord& v = voice_table[index];
        v.play = play;
        v.volume = 64;
        v.instrument = 0;
        v.style = STYLE_STAFF;
        voice_count = std::max(voice_count, index + 1);
        if (!shown)
            return;
        const int row = last_row + 1;
        RowVoice[row] = index;
        last_row = row;
        set_row(row, timed(std::move(symbols)));
    }
    void play(PlayKind kind, PlayTimes times = {})
    {
        start_playback(rig.player, track_sources, rig.view.handle(), kind, times);
        rig.run_to_end();
    }
    // Channels of the program changes sent at the start.
    std::set<int> program_channels() const
    {
        // The high four bits of a status byte are the kind and the low four the channel, so 0xC1
        // is a program change on channel 1.
        std::set<int> out;
        for (const auto& m : rig.device.messages())
            if (!m.bytes.empty() && (m.bytes[0] & 0xF0) == 0xC0)
                out.insert(m.bytes[0] & 0x0F);
        return out;
    }
    std::set<int> reported_voices() const
    {
        std::set<int> out;
        for (const auto& g : rig.view.got)
            if (g.msg == lorv::kPlayPositionMessage)
                out.insert(static_cast<int>(g.w));
        return out;
    }
    // Time of the first note-on of each key.
    std::map<int, long long> first_strikes() const
    {
        std::map<int, long long> out;
        // A note-on with velocity 0 is a release in MIDI, so it must not count as a strike.
        // emplace leaves an existing key alone, which keeps the first time.
        for (const PlayerRig::Sent& s : rig.notes())
            if ((s.status & 0xF0) == 0x90 && s.velocity > 0)
                out.emplace(s.key, s.time);
        return out;
    }
};

TEST_F(PlayCommands, ChannelsAndReportsSkipAnUnplayedVoice)
{
    // The player reports one note of a moment: the voices take turns.
    voice(0, {note(C), rest(96)});
    voice(1, {note(E), note(F)}, 0);
    // D starts at tick 96, well after C has ended at 48, so both played voices have a moment of
    // their own to be reported in.
    voice(2, {rest(96), note(D)});
    play(PlayKind::whole);
    // Channels are numbered over the voices that play, so voice 2 gets channel 1. The reports
    // below still carry its table index, 2.
    EXPECT_EQ(program_channels(), (std::set<int>{0, 1}));
    EXPECT_EQ(reported_voices(), (std::set<int>{0, 2}));
    EXPECT_EQ(rig.view.count(lorv::kPlayEndedMessage), 1);
}

TEST_F(PlayCommands, VoicesPlayFromTheRowTheyAreShownIn)
{
    // Voice 0 is not shown: voice 1 is laid out in row 0, voice 2 in row 1.
    voice(0, {}, 1, false);
    voice(1, {note(E), rest()});
    voice(2, {rest(), note(F)});
    EXPECT_EQ(play_row_of_voice(0), -1);
    EXPECT_EQ(play_row_of_voice(1), 0);
    EXPECT_EQ(play_row_of_voice(2), 1);
    // voice_capacity is one past the last valid index, and is answered like a voice without a row.
    EXPECT_EQ(play_row_of_voice(voice_capacity), -1);
    play(PlayKind::whole);
    EXPECT_EQ(reported_voices(), (std::set<int>{1, 2}));
    const auto strikes = first_strikes();
    EXPECT_TRUE(strikes.count(64) && strikes.count(65));
    EXPECT_EQ(program_channels(), (std::set<int>{0, 1}));

    // The cursor of voice 2 stands at the symbol of row 1.
    PlayCursor cursor;
    EXPECT_TRUE(advance_play_cursor(cursor, 2, 1));
    // Symbol 1 of a row stands at x = 20 + 40 = 60, and the cursor adds the name margin to that.
    EXPECT_FLOAT_EQ(cursor.x, 60 + name_margin_width);
    EXPECT_FALSE(advance_play_cursor(cursor, 0, 0)) << "a voice without a row moves nothing";
}

TEST_F(PlayCommands, SelectionTimesTakeTheEndAsExclusive)
{
    voice(0, {note(C), note(D, 96), note(E), note(F)});   // times 0, 48, 144, 192
    struct Case {
        const char* what;
        int first, end;
        bool ok;
        PlayTimes times;
    } cases[] = {
        {"one symbol", 1, 2, true, {48, 144}},     {"reaching the row end", 2, 4, true, {144, 240}},
        {"the whole row", 0, 4, true, {0, 240}},   {"empty", 2, 2, false, {7, 9}},
        {"past the row end", 3, 5, false, {7, 9}}, {"no selection", -1, 1, false, {7, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayTimes t{7, 9};
        EXPECT_EQ(play_selection_times(0, c.first, c.end, t), c.ok);
        EXPECT_EQ(t.start, c.times.start);
        EXPECT_EQ(t.end, c.times.end);
    }
    EXPECT_FALSE(play_selection_times(-1, 0, 1, *std::make_unique<PlayTimes>()));
}

// The range runs from the first symbol at or after the start time up to, but not including, the
// first one at or after the end time. The lead-in is the silence before it. In row 1 the rest
// began at 0, before the start at 48, so the range opens with E at 96 and waits 96 - 48 = 48
// ticks. With nothing left to play, start equals end and the lead-in is 0.
TEST_F(PlayCommands, RangeOfAVoiceWithItsLeadIn)
{
    voice(0, {note(C), note(D), note(E), note(F)});   // 0 48 96 144
    voice(1, {rest(96), note(E), note(F)});           // 0 96 144
    struct Case {
        const char* what;
        int row;
        PlayTimes times;
        VoicePlayRange range;
        // clang-format off
    } cases[] = {
        {"on a symbol", 0, {48, 144}, {1, 3, 0}},
        {"a rest where the range starts", 1, {48, 144}, {1, 2, 48}},
        {"to the end", 0, {96, 1000}, {2, 4, 0}},
        {"past the end", 1, {500, 600}, {3, 3, 0}},
        {"no row", 7, {0, 48}, {0, 0, 0}},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const VoicePlayRange r = voice_play_range(c.row, c.times);
        EXPECT_EQ(r.start, c.range.start);
        EXPECT_EQ(r.end, c.range.end);
        EXPECT_EQ(r.lead_in, c.range.lead_in);
    }
}

TEST_F(PlayCommands, SelectionPlaysItsRangeWithLeadInAndFromCaretToTheEnd)
{
    voice(0, {note(C), note(D), note(E), note(F)});   // 0 48 96 144
    voice(1, {rest(96), note(E + 7), note(F + 7)});   // 0 96 144
    const PlayTimes times{48, 144};
    play(PlayKind::selection, times);
    auto strikes = first_strikes();
    // 500 ms a quarter; the first note of voice 0 is D, voice 1 waits 48 ticks.
    ASSERT_TRUE(strikes.count(62) && strikes.count(64 + 12));
    EXPECT_FALSE(strikes.count(60));
    EXPECT_FALSE(strikes.count(65)) << "F lies at the selection end";
    EXPECT_EQ(strikes[64 + 12] - strikes[62], 500);

    rig.device.clear();
    play(PlayKind::from_caret, times);
    strikes = first_strikes();
    EXPECT_TRUE(strikes.count(65) && strikes.count(65 + 12)) << "from the caret every voice plays to its end";
    EXPECT_FALSE(strikes.count(60));
}

TEST(PlayTickLength, TempoUnitsGiveTruncatedTickLengths)
{
    struct Case {
        int a, b, d;
        int ms;
    } cases[] = {
        {1, 120, 4, 10},                        // 5760 ticks a minute: 10.42 truncated
        {3, 80, 8, 10},                         // 5760 again
        {1, 60, 4, 20},      {1, 0, 4, 1250},   // no beats a minute: taken as one
        {1, 1, 1000, 60000},                    // fewer than one tick a minute
        {1, 1000, 1, 1},                        // at least one millisecond
        {0, 120, 4, 10},                        // no beat unit: one
    };
    const int a0 = tempo_unit_num, b0 = tempo_bpm, d0 = tempo_unit_den;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << "/" << c.d << "=" << c.b);
        tempo_unit_num = c.a;
        tempo_bpm = c.b;
        tempo_unit_den = c.d;
        EXPECT_EQ(score_milliseconds_per_tick(), c.ms);
    }
    tempo_unit_num = a0;
    tempo_bpm = b0;
    tempo_unit_den = d0;
}

// The player keeps to the tempo itself, not to the whole milliseconds of a
// tick: at 480 a minute those would end 16 quarters at 1.5 s instead of 2 s.
TEST_F(PlayCommands, PlaybackKeepsTheExactTempo)
{
    struct Case {
        int a, b, d;
    } cases[] = {{1, 120, 4}, {1, 480, 4}, {1, 200, 4}, {3, 100, 8}, {1, 45, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Q:" << c.a << "/" << c.d << "=" << c.b);
        tempo_unit_num = c.a;
        tempo_bpm = c.b;
        tempo_unit_den = c.d;
        voice(0, std::vector<SymbolRecord>(16, note(C)));
        rig.device.clear();
        const double start = static_cast<double>(rig.clock.now_ms());
        play(PlayKind::whole);
        const double ms_per_tick = 60000.0 * c.d / (c.a * c.b * 192.0);
        const auto sent = rig.notes();
        ASSERT_EQ(sent.size(), 32u);
        for (std::size_t i = 0; i < sent.size(); ++i) {
            // One tick of lead-in, then a note-on and a note-off every quarter.
            const long long tick = 48 * static_cast<long long>((i + 1) / 2);
            EXPECT_NEAR(static_cast<double>(sent[i].time) - start, (tick + 1) * ms_per_tick, 1.0) << "message " << i;
        }
    }
}

TEST_F(PlayCommands, CursorNeverMovesBack)
{
    voice(0, {note(C), note(D), note(E)});   // times 0 48 96, x 20 60 100
    // One cursor goes through all the steps, so a refused step that changed it would show up in
    // the next ones. An earlier symbol, the same symbol again and an index outside the table or
    // the row are all refused.
    PlayCursor cursor;
    struct Step {
        int voice, index;
        bool moves;
        float x;
        // clang-format off
    } steps[] = {
        {0, 1, true, 60}, {0, 0, false, 60}, {0, 1, false, 60}, {255, 0xFFFF, false, 60},
        {0, 9, false, 60}, {-1, 0, false, 60}, {0, 2, true, 100},
        // clang-format on
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.voice << ":" << s.index);
        EXPECT_EQ(advance_play_cursor(cursor, s.voice, s.index), s.moves);
        EXPECT_FLOAT_EQ(cursor.x, s.x + name_margin_width);
    }
    EXPECT_EQ(cursor.last_play_time, 96);
}

// With origin 0 and width 1000 the limit is 1000 - 70.875 = 929.125. A cursor exactly there does
// not scroll yet; past it, the origin jumps so that the cursor stands 70.875 from the left edge.
TEST(PlayCursorScroll, ScrollsOnceTheCursorPassesHalfTheMarginBeforeTheEdge)
{
    struct Case {
        float cursor, origin, width, expected;
    } cases[] = {
        {929.0f, 0, 1000, 0},
        {929.125f, 0, 1000, 0},
        {930.0f, 0, 1000, 930.0f - 70.875f},
        {1329.0f, 400, 1000, 400},
        {1400.0f, 400, 1000, 1400.0f - 70.875f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cursor);
        EXPECT_FLOAT_EQ(play_cursor_scroll_origin(c.cursor, c.origin, c.width), c.expected);
    }
}

TEST_F(PlayCommands, AStaleEndMessageIsIgnored)
{
    voice(0, {note(C)});
    start_playback(rig.player, track_sources, rig.view.handle(), PlayKind::whole, {});
    // The note lasts about 480 ms. The bound of 5000 keeps a player that never turns idle from
    // hanging the test.
    for (int t = 0; t < 5000 && !rig.player.IsIdle(); t += 50)
        rig.clock.advance(50);
    // The first playback's end is still queued when the second starts.
    start_playback(rig.player, track_sources, rig.view.handle(), PlayKind::whole, {});
    rig.deliver();
    // This must stop the test on failure, because back() on an empty list is undefined.
    ASSERT_EQ(rig.view.count(lorv::kPlayEndedMessage), 1);
    const lorv::MessageWParam stale = rig.view.got.back().w;
    EXPECT_FALSE(is_current_playback_end(rig.player, stale)) << "the second playback runs";
    rig.run_to_end();
    ASSERT_EQ(rig.view.count(lorv::kPlayEndedMessage), 2);
    // The player is idle now, so the w value alone tells the first playback's end from the
    // second's.
    EXPECT_FALSE(is_current_playback_end(rig.player, stale)) << "idle, but the end of the first";
    EXPECT_TRUE(is_current_playback_end(rig.player, rig.view.got.back().w));
}

TEST_F(PlayCommands, NoVoiceToPlayEndsAtOnceAndPitchedCopiesGoAtTheEnd)
{
    play(PlayKind::whole);
    EXPECT_EQ(rig.view.count(lorv::kPlayEndedMessage), 1);
    EXPECT_TRUE(rig.notes().empty());

    voice(0, {note(C)});
    // Row 0 belongs to the one shown voice, so a count of 3 makes rows 1 and 2 the extra ones to
    // be emptied.
    play_row_count = 3;
    set_row(1, {note(D)});
    set_row(2, {note(E)});
    drop_pitched_copies();
    EXPECT_EQ(laid_out_symbols[0].size(), 1u) << "the voices' rows stay";
    EXPECT_TRUE(laid_out_symbols[1].empty());
    EXPECT_TRUE(laid_out_symbols[2].empty());
}

TEST_F(PlayCommands, ExportWritesEachVoiceFromTheRowItIsShownIn)
{
    // Voice 0 is not shown; voice 1 stands in row 0, voice 2 in row 1.
    voice(0, {}, 1, false);
    voice(1, {note(E)});
    voice(2, {note(F)});
    QTemporaryDir dir;
    const QString path = dir.filePath("rows.mid");
    ASSERT_EQ(export_midi_file(path), MidiExportResult::Written);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Bytes 10 and 11 of a MIDI file hold the track count, high byte first. The length 2 is given
    // because the text starts with a zero byte and would otherwise be taken as empty.
    EXPECT_EQ(bytes.mid(10, 2), QByteArray("\x00\x02", 2)) << "two tracks";
    // 0x91 is a note-on for channel 1 and 0x40 is key 64. Here the channel is the voice's table
    // index, unlike playback, which numbers the same two voices 0 and 1.
    EXPECT_TRUE(bytes.contains(QByteArray("\x91\x40", 2))) << "voice 1 on channel 1 plays E";
    EXPECT_TRUE(bytes.contains(QByteArray("\x92\x41", 2))) << "voice 2 on channel 2 plays F";
}

}   // namespace
