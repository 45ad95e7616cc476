/*
 * Feeds music lines and then lyric lines to the parser, and checks how the words are split into
 * one syllable per note in lyrics_store, indexed by voice, verse and note. Music has to come
 * first, because its notes and bars decide how many slots there are and where "|" moves to.
 * Chinese text is converted to GBK before it is parsed or compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notation/lyrics.h"
#include "parser_fixture.h"
#include "platform/gbk.h"

namespace {

using LyricsTest = ParserTest;
using Syllables = std::vector<std::string>;

std::string gbk(const char* utf8) { return lorv::utf8_to_gbk(utf8); }

TEST_F(LyricsTest, SplittingCases)
{
    // words owns its text because gbk returns a temporary; a plain pointer to it would dangle.
    struct Case {
        const char* music;
        std::string words;
        Syllables expected;
    };
    // A hyphen ends a syllable and is stored as "^", "*" leaves a note empty, and "~" joins two
    // characters under one note. In "one | two" the bar skips the second note, giving "one", "",
    // "two", "". The rest in "cz|de" gets no slot, so three remain.
    const Case cases[] = {
        {"cdef", "la la la la", {"la", "la", "la", "la"}},
        {"cdef", "hel-lo wor -", {"hel^", "lo", "wor", "^"}},
        {"cdef", "a * b _", {"a", "", "b", "_"}},
        {"cd|ef", "one | two", {"one", "", "two", ""}},
        {"cz|de", "x | y", {"x", "y", ""}},
        {"cdef", "co\\-op next", {"co-op", "next", "", ""}},
        {"cdef", "  ", {"", "", "", ""}},
        {"cdef", gbk("我们的歌"), {gbk("我"), gbk("们"), gbk("的"), gbk("歌")}},
        {"cdef", gbk("我们~的歌"), {gbk("我"), gbk("们的"), gbk("歌"), ""}},
        {"cdef", gbk("我，们"), {gbk("我，"), gbk("们"), "", ""}},
        {"cdef", gbk("“我”们"), {gbk("“我”"), gbk("们"), "", ""}},
        {"cdef", gbk("我a们!"), {gbk("我"), gbk("a们!"), "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        SetUp();
        line(c.music);
        EXPECT_EQ(parse_lyrics("w:" + c.words), 1);
        ASSERT_EQ(lyrics_store[0].size(), 1u);
        EXPECT_EQ(lyrics_store[0][0], c.expected);
        EXPECT_EQ(lyric_line_index, 1);
        EXPECT_EQ(console.text(), "");
    }
}

TEST_F(LyricsTest, OnlyLyricLinesAreTaken)
{
    line("c");
    EXPECT_EQ(parse_lyrics("W:big"), 1);
    EXPECT_EQ(lyrics_store[0][0], Syllables{"big"});
    EXPECT_EQ(parse_lyrics("x:no"), 0);
    EXPECT_EQ(parse_lyrics(" w:no"), 0);
    // Rejected lines return 0 and leave lyric_line_index at 1.
    EXPECT_EQ(parse_lyrics("w"), 0);
    EXPECT_EQ(lyric_line_index, 1);
}

TEST_F(LyricsTest, SecondMusicLineContinuesTheVerse)
{
    line("cdef");
    parse_lyrics("w:a b c d");
    parse_lyrics("w:A B C D");
    // A new music line starts again at the first verse, so e to h extend verse 0. Verse 1 stays at
    // four entries, and asking for its index 6 gives an empty text.
    line("gabc");
    parse_lyrics("w:e f g h");
    ASSERT_EQ(lyrics_store[0].size(), 2u);
    EXPECT_EQ(lyrics_store[0][0], (Syllables{"a", "b", "c", "d", "e", "f", "g", "h"}));
    EXPECT_EQ(lyrics_store[0][1], (Syllables{"A", "B", "C", "D"}));
    EXPECT_EQ(get_lyric_syllable(0, 1, 6), "");
    EXPECT_EQ(get_lyric_syllable(0, 0, 5), "f");
}

TEST_F(LyricsTest, TooManyWordsKeepTheFirstOnes)
{
    line("cdef");
    parse_lyrics("w:a b c d e");
    EXPECT_NE(console.text().find("Not enough notes for words"), std::string::npos);
    EXPECT_EQ(lyrics_store[0][0], (Syllables{"a", "b", "c", "d"}));
    // Starts afresh, so the second message and store are not mixed with the first.
    SetUp();
    line("cd");
    parse_lyrics("w:a | b");
    EXPECT_NE(console.text().find("Not enough bar lines for |"), std::string::npos);
    EXPECT_EQ(lyrics_store[0][0], (Syllables{"a", ""}));
}

TEST_F(LyricsTest, LoneLeadByteAtTheEndIsKeptNotReadPast)
{
    line("cd");
    std::string words = "w:" + gbk("我") + "\xB0";
    // A line held in a buffer of its own size, so reading past it is caught.
    std::vector<char> exact(words.begin(), words.end());
    EXPECT_EQ(parse_lyrics(std::string_view(exact.data(), exact.size())), 1);
    EXPECT_EQ(lyrics_store[0][0], (Syllables{gbk("我"), "\xB0"}));
}

}   // namespace
