/*
 * Tests the score tables by themselves: symbols are appended, inserted, copied and recycled by
 * direct calls, with no text parsed. The ScoreModel fixture allocates the tables and makes voice
 * slot 0 current by hand. Many cases rest on the rule that a voice's symbol count and its vector
 * of records agree after each call. Others pin the fallbacks for bad input, such as clamped
 * positions, empty strings for missing lyrics, and messages that do not stop the work.
 */
#include "notation/score.h"

#include <gtest/gtest.h>

#include <cstring>

#include "notation/engine_setup.h"
#include "notation/symbol_pool.h"
#include "platform/console.h"

namespace {

class ScoreModel : public ::testing::Test {
protected:
    // The tables must exist before slot 0 is filled in. Unit 24 and the bass clef are set so that
    // a new symbol shows whether it took its state from the voice.
    void SetUp() override
    {
        alloc_engine_tables();
        reset_symbol_template();
        voice_count = 1;
        current_voice = 0;
        voice_table[0].meter.default_length = 24;
        voice_table[0].key.clef_type = CLEF_BASS;
    }
    void TearDown() override
    {
        // Pairs with the allocation in SetUp(), so each test begins with new tables.
        free_engine_tables();
        voice_count = 0;
    }
    lorv::ConsoleCapture console;
};

struct HeadCase {
    int length;
    // A quarter is 48. Each halving adds a flag: 24 has one, 12 two, 3 four. Each dot adds half of
    // the part before: 48 + 24 = 72 has one, 84 two, 90 three. Kind 2 begins at 96, and kind 3
    // covers the longer lengths here.
    int kind, flags, dots;
    // A length that fits no dotted value, such as 80 between 72 and 84, is reported and still gets
    // a head, without dots.
    const char* message;   // nullptr: none
};

// clang-format off
TEST_F(ScoreModel, IdentifyNoteHeadFromLength) {
    const HeadCase cases[] = {
        {48, 1, 0, 0, nullptr},   {72, 1, 0, 1, nullptr},  {84, 1, 0, 2, nullptr},
        {90, 1, 0, 3, nullptr},   {80, 1, 0, 0, "Cannot handle note length for note"},
        {2, 3, 0, 0, "Cannot identify head for note"},      {288, 3, 0, 1, nullptr},
        {576, 3, 0, 1, nullptr},  {96, 2, 0, 0, nullptr},   {144, 2, 0, 1, nullptr},
        {24, 1, 1, 0, nullptr},   {36, 1, 1, 1, nullptr},   {12, 1, 2, 0, nullptr},
        {6, 1, 3, 0, nullptr},    {3, 1, 4, 0, nullptr},    {384, 3, 0, 0, nullptr},
        // clang-format on
    };
    for (const HeadCase& c : cases) {
        SCOPED_TRACE(c.length);
        console.clear();
        SymbolRecord s;
        s.length = c.length;
        identify_note_head(s, 0);
        EXPECT_EQ(s.head_kind, c.kind);
        EXPECT_EQ(s.flags, c.flags);
        EXPECT_EQ(s.dots, c.dots);
        if (c.message)
            EXPECT_NE(console.text().find(c.message), std::string::npos) << console.text();
        else
            EXPECT_EQ(console.text().find("Cannot"), std::string::npos) << console.text();
    }
}

TEST_F(ScoreModel, IdentifyNoteHeadTakesFirstHeadLengthWhenSymbolHasNone)
{
    SymbolRecord s;
    add_note_head(s);
    // The symbol's own length stays 0, so the 72 of its first head decides: a quarter with one
    // dot.
    s.heads[0].length = 72;
    identify_note_head(s, 0);
    EXPECT_EQ(s.dots, 1);
    EXPECT_EQ(s.head_kind, 1);
}

TEST_F(ScoreModel, TemplateValues)
{
    // Spoils the template first, so the checks below prove that the reset wrote it.
    symbol_template.type = 99;
    reset_symbol_template();
    const SymbolRecord& t = symbol_template;
    EXPECT_EQ(t.type, 0);
    EXPECT_EQ(t.voice, -1);
    EXPECT_EQ(t.xpos_index, -1);
    EXPECT_EQ(t.key_root, 2);
    EXPECT_EQ(t.key_root_acc, 0);
    EXPECT_FLOAT_EQ(t.ymin_f, 12.0f);
    EXPECT_FLOAT_EQ(t.ymax_f, 12.0f);
    EXPECT_TRUE(t.heads.empty());
    EXPECT_EQ(t.text[0], '\0');
}

TEST_F(ScoreModel, AppendSymbolTakesVoiceStateAndCountsUp)
{
    // The result is the index of the new symbol, not the count.
    EXPECT_EQ(append_symbol(BAR), 0);
    EXPECT_EQ(append_symbol(NOTE), 1);
    ASSERT_EQ(voice_table[0].symbol_count, 2);
    const auto& s = voice_symbols[0];
    EXPECT_EQ(s[0].voice, -1);   // only a NOTE records its voice
    EXPECT_EQ(s[1].voice, 0);
    // A note keeps the unit and clef that were valid when it was added, so later changes in the
    // voice do not alter it.
    EXPECT_EQ(s[1].default_length, 24);
    EXPECT_EQ(s[1].clef_type, CLEF_BASS);
}

// A voice slot reused by a later tune still holds the old tune's records; the
// new voice's symbols must be fresh template copies, not those records.
TEST_F(ScoreModel, ReusedSlotStartsFromFreshRecords)
{
    append_symbol(NOTE);
    append_symbol(NOTE);
    voice_symbols[0][0].length = 999;
    std::strcpy(voice_symbols[0][0].text, "stale");
    // Sets the count alone; the vector still holds the two old records.
    voice_table[0].symbol_count = 0;   // the slot made again for a new voice

    EXPECT_EQ(append_symbol(REST), 0);
    // Appending must cut the vector to the count first. Otherwise the rest would land behind the
    // old notes and index 0 would still be the stale one.
    ASSERT_EQ(voice_symbols[0].size(), 1u);
    EXPECT_EQ(voice_symbols[0][0].type, REST);
    EXPECT_EQ(voice_symbols[0][0].length, 0);
    EXPECT_STREQ(voice_symbols[0][0].text, "");

    lyrics_store[0] = {{"la", "li"}};
    voice_table[0].verse_count = 1;
    // Clearing a slot drops symbols and lyrics together with both counts, so no count can point at
    // records that are gone.
    clear_voice_slot(0);
    EXPECT_TRUE(voice_symbols[0].empty());
    EXPECT_TRUE(lyrics_store[0].empty());
    EXPECT_EQ(voice_table[0].symbol_count, 0);
    EXPECT_EQ(voice_table[0].verse_count, 0);
}

TEST_F(ScoreModel, InsertSymbolCopiesFollowerOrVoiceStateAtTheEnd)
{
    append_symbol(NOTE);
    // Differs from the voice's 24 and bass clef, so the source of the copied values can be seen.
    voice_symbols[0][0].default_length = 12;
    voice_symbols[0][0].clef_type = CLEF_ALTO;

    // The rest takes its unit and clef from the note it pushes to index 1.
    EXPECT_EQ(insert_symbol(REST, 0), 0);
    EXPECT_EQ(voice_symbols[0][0].default_length, 12);
    EXPECT_EQ(voice_symbols[0][0].clef_type, CLEF_ALTO);

    // At the end nothing follows: the voice's own unit and clef are taken.
    EXPECT_EQ(insert_symbol(NOTE, 2), 2);
    EXPECT_EQ(voice_symbols[0][2].default_length, 24);
    EXPECT_EQ(voice_symbols[0][2].clef_type, CLEF_BASS);
    EXPECT_EQ(voice_symbols[0][2].voice, 0);

    // Positions outside the voice are clamped to it.
    EXPECT_EQ(insert_symbol(BAR, 50), 3);
    EXPECT_EQ(insert_symbol(BAR, -4), 0);
    EXPECT_EQ(voice_table[0].symbol_count, 5);
    EXPECT_EQ(voice_symbols[0].size(), 5u);
}

TEST_F(ScoreModel, FullVoiceStillAcceptsSymbolsWithMessage)
{
    // The vector and the count are filled together because they have to agree.
    voice_symbols[0].resize(max_symbols);
    voice_table[0].symbol_count = max_symbols;
    // The limit only brings a message: the symbol is stored past it, at index max_symbols.
    EXPECT_EQ(append_symbol(NOTE), max_symbols);
    EXPECT_EQ(insert_symbol(NOTE, 0), 0);
    EXPECT_EQ(voice_table[0].symbol_count, max_symbols + 2);
    EXPECT_NE(console.text().find("over maxsyms\n"), std::string::npos);
}

TEST_F(ScoreModel, CountNotesInRangeClampsBothEnds)
{
    std::vector<SymbolRecord> v(6);
    // Notes at 0, 2, 3 and 5, a bar at 1, and 4 left at its default type.
    for (int i : {0, 2, 3, 5})
        v[i].type = NOTE;
    v[1].type = BAR;
    EXPECT_EQ(count_notes_in_range(v, -5, 100), 4);
    // Only the notes at 2 and 3 lie in this range.
    EXPECT_EQ(count_notes_in_range(v, 1, 4), 2);
    EXPECT_EQ(count_notes_in_range(v, 4, 4), 0);
    // A reversed range counts as empty.
    EXPECT_EQ(count_notes_in_range(v, 5, 2), 0);
    EXPECT_EQ(count_notes_in_range({}, 0, 3), 0);
}

TEST_F(ScoreModel, LyricSyllableOutOfRangeIsEmpty)
{
    // Indexed by voice, verse, then note. Verse 0 has an empty syllable in the middle, which reads
    // the same as one past the end.
    lyrics_store[2] = {{"a", "", "c^"}, {"x"}};
    EXPECT_EQ(get_lyric_syllable(2, 0, 0), "a");
    EXPECT_EQ(get_lyric_syllable(2, 0, 2), "c^");
    EXPECT_EQ(get_lyric_syllable(2, 0, 1), "");
    EXPECT_EQ(get_lyric_syllable(2, 0, 3), "");
    EXPECT_EQ(get_lyric_syllable(2, 2, 0), "");
    EXPECT_EQ(get_lyric_syllable(-1, 0, 0), "");
    EXPECT_EQ(get_lyric_syllable(2, -1, 0), "");
    // One past the last voice slot.
    EXPECT_EQ(get_lyric_syllable(voice_capacity, 0, 0), "");
    EXPECT_EQ(get_lyric_syllable(2, 0, -1), "");
}

TEST_F(ScoreModel, InitAndRestoreTuneInfo)
{
    TuneInfo info;
    std::strcpy(info.t[0], "title");
    std::strcpy(info.c[0], "composer");
    std::strcpy(info.l, "1/16");
    std::strcpy(info.x, "3");
    std::strcpy(info.q, "1/4=90");
    info.composer_count = 1;
    init_tune_info(info);
    EXPECT_STREQ(info.t[0], "");
    EXPECT_STREQ(info.q, "");
    // The count goes back to 0 although the composer text itself is kept.
    EXPECT_EQ(info.composer_count, 0);
    EXPECT_STREQ(info.k, "C");
    EXPECT_STREQ(info.m, "none");
    EXPECT_STREQ(info.c[0], "composer");
    EXPECT_STREQ(info.l, "1/16");
    EXPECT_STREQ(info.x, "3");

    default_tune_info = TuneInfo{};
    std::strcpy(default_tune_info.a, "area");
    std::strcpy(default_tune_info.x, "old");
    tune_info = TuneInfo{};
    std::strcpy(tune_info.x, "12");
    std::strcpy(tune_info.t[0], "from before");
    // Takes everything from the defaults except the tune's own number: x stays "12", not "old",
    // and the earlier title is gone.
    restore_tune_info();
    EXPECT_STREQ(tune_info.x, "12");
    EXPECT_STREQ(tune_info.a, "area");
    EXPECT_STREQ(tune_info.t[0], "");
}

TEST(ScoreRecords, MeterRecordIsFiftySixBytesAndBarTexts)
{
    EXPECT_EQ(sizeof(MeterRecord), 56u);
    EXPECT_STREQ(bar_kind_text(BAR_LEFT_REPEAT), "|:");
    EXPECT_STREQ(bar_kind_text(BAR_BRACKET_REPEAT), "[:]");
    // Codes on either side of the table give an empty string instead of an access outside it.
    EXPECT_STREQ(bar_kind_text(10), "");
    EXPECT_STREQ(bar_kind_text(-1), "");
}

// Heads storage let go by one table serves the next symbols: none of its
// former heads may show, and copies must equal their model.
TEST_F(ScoreModel, KeptHeadStorageShowsNothingOfItsPast)
{
    std::vector<SymbolRecord> old(3);
    for (SymbolRecord& s : old) {
        // Four heads with pitches 20 to 23 and no field left at zero, so any value that leaks into
        // a later symbol shows up.
        for (int h = 0; h < 4; ++h)
            s.heads.push_back(NoteHead{h + 20, 48, ACC_SHARP, 1, 1, 1, 1, 2.5f, 3, 2, {7, 8, 9}});
    }
    // Keeps entry 0 and hands the head storage of the other two to the pool.
    recycle_symbols(old, 1);
    ASSERT_EQ(old.size(), 1u);
    EXPECT_EQ(old[0].heads.size(), 4u);   // entries before `from` keep their heads
    EXPECT_GE(pooled_heads_count(), 2u);

    const int i = append_symbol(NOTE);
    // A reference into the voice's vector, valid until that vector grows; the copies below go to
    // another one.
    SymbolRecord& note = voice_symbols[0][static_cast<std::size_t>(i)];
    EXPECT_TRUE(note.heads.empty());
    ASSERT_EQ(add_note_head(note), 1);
    // Even when the storage comes from the pool, a new head must start from default values.
    EXPECT_EQ(note.heads[0].pitch, 0);
    EXPECT_EQ(note.heads[0].accidental, 0);
    EXPECT_EQ(note.heads[0].marks[2], 0);

    std::vector<SymbolRecord> line;
    append_symbol_copy(line, old[0]);
    // Follows a copy with four heads, so leftovers from a larger neighbour would show in this
    // one-head copy.
    append_symbol_copy(line, note);
    ASSERT_EQ(line.size(), 2u);
    ASSERT_EQ(line[0].heads.size(), 4u);
    EXPECT_EQ(line[0].heads[3].pitch, 23);
    EXPECT_EQ(line[0].heads[3].marks[1], 8);
    ASSERT_EQ(line[1].heads.size(), 1u);
    EXPECT_EQ(line[1].heads[0].pitch, 0);
    EXPECT_EQ(line[1].voice, 0);
}

}   // namespace
