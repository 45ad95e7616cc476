/*
 * Checks how switch_voice turns the text of a voice line, an id followed by name=value options,
 * into a record of voice_table. It returns the index of the voice, making one when the id is new,
 * and applies the options either way. The tests work on globals such as voice_table, voice_count,
 * current_voice and tune_selected, with ParserTest as their fixture. Messages about bad options
 * are read from the fixture's console.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "parser_fixture.h"

namespace {

using VoicesTest = ParserTest;

TEST_F(VoicesTest, IdsMakeVoicesInOrderAndSelectThemAgain)
{
    EXPECT_EQ(switch_voice("1"), 0);
    EXPECT_EQ(switch_voice("2 name=Bass"), 1);
    // A known id gives its old index back, and the count stays at 2.
    EXPECT_EQ(switch_voice("1"), 0);
    EXPECT_EQ(voice_count, 2);
    EXPECT_STREQ(voice_table[0].id, "1");
    EXPECT_STREQ(voice_table[1].id, "2");
    // A made voice starts from the header's meter and key.
    EXPECT_EQ(voice_table[1].meter.default_length, 24);
    EXPECT_EQ(voice_table[1].show_gchords, 1);
    EXPECT_EQ(voice_table[1].play, 1);
    EXPECT_EQ(voice_table[1].selected, 1);
}

// One voice line, a check of the record it leaves, and the message it should cause.
struct OptionCase {
    const char* text;
    std::function<bool(const VoiceRecord&)> holds;
    const char* message;   // console text expected, or nullptr for none
};

TEST_F(VoicesTest, OptionTable)
{
    // An unsigned space has 2000 added, which tells it from a signed one: "10" gives 2010, "+10"
    // gives 10, and 1cm is 28.35 points and gives 2028.35. A clef's octave counts seven steps, so
    // -8 gives -7 and +16 gives 14. Instrument and volume are held to 0 to 127, and a volume that
    // is no number gives 0. An unknown value for gch leaves the chords shown. Option names are
    // case-sensitive, so "Name" is unknown.
    const OptionCase cases[] = {
        {"v name=\"Alto Sax\"", [](const VoiceRecord& v) { return std::strcmp(v.name, "Alto Sax") == 0; }, nullptr},
        {"v nm=Lead snm=Ld",
         [](const VoiceRecord& v) { return !std::strcmp(v.name, "Lead") && !std::strcmp(v.short_name, "Ld"); },
         nullptr},
        {"v sname=\"S 1\"", [](const VoiceRecord& v) { return std::strcmp(v.short_name, "S 1") == 0; }, nullptr},
        {"v style=jianpu", [](const VoiceRecord& v) { return v.style == STYLE_JIANPU; }, nullptr},
        {"v st=tab", [](const VoiceRecord& v) { return v.style == STYLE_TAB && v.key.clef_type == CLEF_STANDARDTAB; },
         nullptr},
        {"v style=other", [](const VoiceRecord& v) { return v.style == STYLE_STAFF; }, nullptr},
        {"v instrument=25", [](const VoiceRecord& v) { return v.instrument == 25; }, nullptr},
        {"v ins=300", [](const VoiceRecord& v) { return v.instrument == 127; }, nullptr},
        {"v ins=-4", [](const VoiceRecord& v) { return v.instrument == 0; }, nullptr},
        {"v volumn=100", [](const VoiceRecord& v) { return v.volume == 100; }, nullptr},
        {"v vol=1000", [](const VoiceRecord& v) { return v.volume == 127; }, nullptr},
        {"v vol=-20", [](const VoiceRecord& v) { return v.volume == 0; }, nullptr},
        {"v vol=loud", [](const VoiceRecord& v) { return v.volume == 0; }, nullptr},
        {"v play=0", [](const VoiceRecord& v) { return v.play == 0; }, nullptr},
        {"v staves=2 brace=3 bracket=4",
         [](const VoiceRecord& v) { return v.staves == 2 && v.brace == 3 && v.bracket == 4; }, nullptr},
        {"v stv=5 brc=6 brk=7", [](const VoiceRecord& v) { return v.staves == 5 && v.brace == 6 && v.bracket == 7; },
         nullptr},
        {"v gchords=no", [](const VoiceRecord& v) { return v.show_gchords == 0; }, nullptr},
        {"v gch=maybe", [](const VoiceRecord& v) { return v.show_gchords == 1; }, nullptr},
        {"v space=10", [](const VoiceRecord& v) { return v.space == 2010.0f; }, nullptr},
        {"v space=+10", [](const VoiceRecord& v) { return v.space == 10.0f; }, nullptr},
        {"v spc=-5", [](const VoiceRecord& v) { return v.space == -5.0f; }, nullptr},
        {"v space=1cm", [](const VoiceRecord& v) { return std::abs(v.space - 2028.35f) < 1e-3f; }, nullptr},
        {"v clef=bass-8", [](const VoiceRecord& v) { return v.key.clef_type == CLEF_BASS && v.key.octave_shift == -7; },
         nullptr},
        {"v cl=treble+16",
         [](const VoiceRecord& v) { return v.key.clef_type == CLEF_TREBLE && v.key.octave_shift == 14; }, nullptr},
        {"v clef=alto+8", [](const VoiceRecord& v) { return v.key.clef_type == CLEF_ALTO && v.key.octave_shift == 7; },
         nullptr},
        {"v clef=tenor", [](const VoiceRecord& v) { return v.key.octave_shift == 0; },
         "Unknown clef in voice spec: tenor"},
        {"v stems=up", [](const VoiceRecord& v) { return v.stems == 1; }, nullptr},
        {"v stm=down", [](const VoiceRecord& v) { return v.stems == -1; }, nullptr},
        {"v stems=sideways", [](const VoiceRecord& v) { return v.stems == 0; },
         "Unknown stem setting in voice spec: sideways"},
        {"v colour=red", [](const VoiceRecord&) { return true; }, "Unknown option in voice spec: colour"},
        {"v Name=x", [](const VoiceRecord& v) { return v.name[0] == 0; }, "Unknown option in voice spec: Name"},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.text);
        // The cases share the id "v", so without a new set-up each would select the voice of the
        // case before and inherit its settings.
        SetUp();
        console.clear();
        int v = switch_voice(c.text);
        EXPECT_TRUE(c.holds(voice_table[v]));
        if (c.message) {
            EXPECT_NE(console.text().find(c.message), std::string::npos) << console.text();
        } else {
            // Cases without a message demand a silent console, so a stray warning fails them.
            EXPECT_EQ(console.text(), "");
        }
    }
}

TEST_F(VoicesTest, OptionsApplyAgainWhenAVoiceIsSelected)
{
    switch_voice("1 vol=40");
    switch_voice("1 vol=80");
    EXPECT_EQ(voice_count, 1);
    EXPECT_EQ(voice_table[0].volume, 80);
}

TEST_F(VoicesTest, ClefOptionOfATablatureVoiceOnlyResetsTheShift)
{
    // On a staff the -8 would give a shift of -7; here the shift is 0 and the clef stays that of
    // the tablature.
    int v = switch_voice("g style=tab clef=treble-8");
    EXPECT_EQ(voice_table[v].key.clef_type, CLEF_STANDARDTAB);
    EXPECT_EQ(voice_table[v].key.octave_shift, 0);
}

TEST_F(VoicesTest, StyleTabWinsOverATablatureClefInEitherOrder)
{
    // The ids differ so that each line makes a new voice and neither result hangs on the other.
    EXPECT_EQ(voice_table[switch_voice("a style=tab clef=frenchtab")].key.clef_type, CLEF_STANDARDTAB);
    EXPECT_EQ(voice_table[switch_voice("b clef=frenchtab style=tab")].key.clef_type, CLEF_STANDARDTAB);
}

TEST_F(VoicesTest, MadeVoiceRemembersItsStartingKey)
{
    int v = switch_voice("b clef=bass");
    // The starting key is taken after the options are applied, otherwise it would hold the
    // header's clef instead of bass.
    EXPECT_EQ(voice_table[v].key_start.clef_type, CLEF_BASS);
}

TEST_F(VoicesTest, OutsideASelectedTuneNothingChanges)
{
    tune_selected = false;
    // The result 0 does not mean that a voice exists here: the count stays 0.
    EXPECT_EQ(switch_voice("7 vol=99"), 0);
    EXPECT_EQ(voice_count, 0);
}

TEST_F(VoicesTest, FiftiethVoiceNeverTakesTheScratchSlot)
{
    // Fills the slots 0 to scratch_voice - 1, which are all a tune can use. One voice more gets
    // the last of them back with a message, and the scratch slot behind them keeps its empty id.
    for (int i = 0; i < scratch_voice; ++i)
        EXPECT_EQ(switch_voice(std::to_string(i)), i);
    console.clear();
    EXPECT_EQ(switch_voice("one-too-many vol=5"), scratch_voice - 1);
    EXPECT_EQ(voice_count, scratch_voice);
    EXPECT_STREQ(voice_table[scratch_voice].id, "");
    EXPECT_NE(console.text().find("Too many voices"), std::string::npos);
}

TEST_F(VoicesTest, VoiceMadeInASlotOfAnEarlierTuneStartsEmpty)
{
    current_voice = switch_voice("1");
    line("cdef|");
    // Puts a verse in by hand, so that the slot holds lyrics as well as notes when it is used
    // again.
    lyrics_store[0].push_back({"la"});
    voice_table[0].verse_count = 1;
    // Setting the count to 0 leaves the old contents in the slot, so it is the making of voice "A"
    // that has to clear symbols, lyrics and verse count.
    voice_count = 0;   // the next tune's K: line
    current_voice = switch_voice("A");
    EXPECT_EQ(count(0), 0);
    EXPECT_TRUE(voice_symbols[0].empty());
    EXPECT_TRUE(lyrics_store[0].empty());
    EXPECT_EQ(voice_table[0].verse_count, 0);
    line("c");
    EXPECT_EQ(syms(0)[0].beam_start, 1);   // no parser state of the old voice survives
}

TEST_F(VoicesTest, LongIdAndNameAreCut)
{
    std::string id(40, 'i'), name(100, 'n');
    // Both are one over what fits: 40 characters are cut to 32 and 100 to 80. The id has to be cut
    // before the search too, or the long id would never match the stored one and a second voice
    // would be made.
    int v = switch_voice(id + " name=" + name);
    EXPECT_EQ(std::strlen(voice_table[v].id), 32u);
    EXPECT_EQ(std::strlen(voice_table[v].name), 80u);
    // The cut id finds the same voice again.
    EXPECT_EQ(switch_voice(id), v);
    EXPECT_EQ(voice_count, 1);
}

}   // namespace
