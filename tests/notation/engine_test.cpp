#include "notation/engine.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "notation/engine_hooks.h"
#include "notation/hook_guard.h"
#include "notation/text_measure.h"

namespace {

// The text of the token a symbol locates, without the blanks before it.
std::string first_token_text(int voice, int symbol)
{
    if (!LocateScriptToken(voice, symbol) || found_token_index < 0)
        return "<none>";
    const std::string& text = ScriptLineList[found_line_index].tokens[found_token_index].text;
    return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

int first_of_type(int voice, int type, int from = 0)
{
    for (int i = from; i < voice_table[voice].symbol_count; ++i)
        if (voice_symbols[voice][i].type == type)
            return i;
    return -1;
}

TEST_F(EngineRun, TwoTunesLeaveTheSecondTune)
{
    run_file("two_tunes.abc");
    expect_model_mirrors_buffer();
    expect_symbols_own_their_tokens();

    EXPECT_STREQ(tune_info.x, "2");
    EXPECT_EQ(xref_number, 2);
    EXPECT_STREQ(tune_info.t[0], "The Second tune");
    EXPECT_EQ(tune_info.composer_count, 0);   // the first tune's composer is not inherited
    EXPECT_STREQ(tune_info.m, "2/4");
    EXPECT_FALSE(in_tune);
    EXPECT_FALSE(tune_selected);

    // The second tune has no L:, so its unit comes from its own 2/4.
    EXPECT_EQ(current_meter.default_length, 12);
    EXPECT_EQ(current_key.signature, 2);
    ASSERT_EQ(voice_count, 1);
    EXPECT_STREQ(voice_table[0].id, "1");
    EXPECT_EQ(voice_table[0].meter.default_length, 12);

    // Only the second tune's symbols and lyrics are in the reused slot.
    ASSERT_GT(voice_table[0].symbol_count, 0);
    EXPECT_EQ(voice_symbols[0][0].type, NOTE);
    EXPECT_EQ(first_token_text(0, 0).substr(0, 1), "D");
    EXPECT_EQ(voice_table[0].verse_count, 1);
    EXPECT_EQ(lyrics_store[0].size(), 1u);
    EXPECT_EQ(get_lyric_syllable(0, 0, 0), "one");

    // Line kinds and names of the model.
    EXPECT_EQ(ScriptLineList[0].kind, LINE_COMMENT);
    EXPECT_EQ(ScriptLineList[1].kind, LINE_XREF);
    EXPECT_STREQ(ScriptLineList[1].name, "1");
    EXPECT_EQ(ScriptLineList[7].kind, LINE_VOICE);
    EXPECT_STREQ(ScriptLineList[7].name, "1");
    EXPECT_EQ(ScriptLineList[10].kind, LINE_LYRICS);
    EXPECT_EQ(ScriptLineList[12].kind, LINE_BLANK);
    const ScriptLine& last_music = ScriptLineList[17];
    EXPECT_EQ(last_music.kind, LINE_MUSIC);
    EXPECT_EQ(last_music.tokens.back().text, "% tail comment");
    EXPECT_EQ(FindScriptLine(LINE_TITLE, "", 0, 1), 14);
    EXPECT_EQ(FindScriptLine(LINE_VOICE, "2", 0, 0), 8);
}

// A line that switches voices inside gives each token the voice its symbol
// went to.
TEST_F(EngineRun, VoiceSwitchInsideALine)
{
    run_text("X:1\nK:C\nV:1\nV:2\n[V:1] CD [V:2] EF | [V:1] G|\nw:a b c\n");
    expect_model_mirrors_buffer();
    expect_symbols_own_their_tokens();
    ASSERT_EQ(voice_count, 2);
    EXPECT_EQ(first_token_text(0, 1).substr(0, 1), "D");
    EXPECT_EQ(first_token_text(0, 2).substr(0, 1), "G");
    EXPECT_EQ(first_token_text(1, 0).substr(0, 1), "E");
    EXPECT_EQ(first_token_text(1, 2).substr(0, 1), "|");
    // A token put into voice 2's part of the line stays voice 2's.
    ASSERT_EQ(InsertSymbolToken(1, 1, TOKEN_NOTE), 1);
    EXPECT_EQ(ScriptLineList[found_line_index].tokens[found_token_index].voice, 1);
}

// Lyric lines under the second and later music lines of alternating voices,
// and a run after a run: each syllable goes to the note it belongs to.
TEST_F(EngineRun, LyricLinesOfAlternatingVoicesAndOfTheNextRun)
{
    using Syllables = std::vector<std::string>;
    run_text("X:1\nK:C\nV:1\ncd ef|\nw:a b c d\nV:2\nC2 D2|\nw:x y\n"
             "V:1\n[ce] a|\nw:e f\nV:2\nE F G|\nw:z w v\n");
    ASSERT_EQ(voice_count, 2);
    EXPECT_EQ(lyrics_store[0][0], (Syllables{"a", "b", "c", "d", "e", "f"}));
    EXPECT_EQ(lyrics_store[1][0], (Syllables{"x", "y", "z", "w", "v"}));

    // The same slot with more notes before the first lyric line than the
    // run before had before its last one.
    run_text("X:1\nK:C\ncdef gab|\ncd|\nw:p q\n");
    ASSERT_EQ(lyrics_store[0].size(), 1u);
    EXPECT_EQ(get_lyric_syllable(0, 0, 6), "");
    EXPECT_EQ(get_lyric_syllable(0, 0, 7), "p");
    EXPECT_EQ(get_lyric_syllable(0, 0, 8), "q");
    EXPECT_EQ(lyrics_store[0][0].size(), 9u);
}

TEST_F(EngineRun, VolumeZeroBecomesSixtyFour)
{
    run_text("X:1\nK:C\nV:1 vol=0\nV:2 vol=80\n[V:1] C|\n[V:2] E|\n");
    ASSERT_EQ(voice_count, 2);
    EXPECT_EQ(voice_table[0].volume, 64);
    EXPECT_EQ(voice_table[1].volume, 80);
}

TEST_F(EngineRun, TitleBeforeAnyXrefOpensTuneOne)
{
    run_file("title_first.abc");
    expect_model_mirrors_buffer();
    expect_symbols_own_their_tokens();
    EXPECT_STREQ(tune_info.x, "1");
    EXPECT_EQ(xref_number, 1);
    EXPECT_EQ(title_count, 1);
    EXPECT_STREQ(tune_info.t[0], "Opened by a title");
    EXPECT_STREQ(default_tune_info.t[0], "");
    ASSERT_EQ(voice_count, 1);
    EXPECT_GT(voice_table[0].symbol_count, 0);
    EXPECT_EQ(voice_table[0].meter.numerator, 6);
    EXPECT_EQ(voice_table[0].meter.default_length, 24);
    EXPECT_EQ(voice_table[0].key.signature, -1);
}

TEST_F(EngineRun, HeaderOnlyScriptFillsFieldsAndTempo)
{
    tempo_text.clear();
    run_file("header_only.abc");
    expect_model_mirrors_buffer();
    EXPECT_EQ(voice_count, 0);
    EXPECT_STREQ(tune_info.t[0], "Header only");
    EXPECT_STREQ(tune_info.t[1], "Subtitle");
    EXPECT_EQ(tune_info.composer_count, 2);
    EXPECT_STREQ(tune_info.c[1], "B");
    EXPECT_STREQ(tune_info.m, "C|");
    EXPECT_EQ(tempo_text, "Allegro");
    EXPECT_EQ(tempo_bpm, 132);
    EXPECT_EQ(tempo_unit_num, 1);
    EXPECT_EQ(tempo_unit_den, 4);
}

// A voice made before an earlier run must not survive a header-only script.
TEST_F(EngineRun, RunStartsWithoutVoices)
{
    run_text("X:1\nK:C\nV:1\nV:2\nC|\n");
    EXPECT_EQ(voice_count, 2);
    run_text("X:1\nT:no body\n");
    EXPECT_EQ(voice_count, 0);
}

TEST_F(EngineRun, TextBlocksRecordEveryLineTheyConsume)
{
    run_file("text_blocks.abc");
    expect_model_mirrors_buffer();
    expect_symbols_own_their_tokens();
    EXPECT_EQ(line_number, buffer.GetLineCount());

    const ScriptLine& begin = ScriptLineList[4];
    EXPECT_STREQ(begin.name, "begintext");
    if (begin.kind == LINE_MUSIC) {
        // The text-block writer made a symbol: the line's token is its token.
        EXPECT_EQ(begin.tokens[0].kind, TOKEN_TEXT_BLOCK);
        const int block = first_of_type(0, TEXT_BLOCK);
        ASSERT_GE(block, 0);
        ASSERT_TRUE(LocateScriptToken(0, block));
        EXPECT_EQ(found_line_index, 4);
    } else {
        EXPECT_EQ(begin.kind, LINE_PSEUDO);
        EXPECT_EQ(begin.editable_count, 0);
        EXPECT_EQ(first_of_type(0, TEXT_BLOCK), -1);
    }
    for (int n : {5, 6, 7}) {
        EXPECT_EQ(ScriptLineList[n].kind, LINE_PSEUDO);
        EXPECT_STREQ(ScriptLineList[n].name, "textblock");
    }
    EXPECT_STREQ(ScriptLineList[8].name, "endtext");
    EXPECT_EQ(ScriptLineList[9].kind, LINE_MUSIC);
    // The open block runs to the end of the script and stops there.
    for (int n = 11; n < buffer.GetLineCount(); ++n)
        EXPECT_STREQ(ScriptLineList[n].name, "textblock");
    // Notes after the first block still find their own tokens.
    const int c = first_of_type(0, NOTE, 9);
    EXPECT_EQ(first_token_text(0, c).substr(0, 1), "c");
}

TEST_F(EngineRun, TextBlockEndsAfterAHundredLines)
{
    std::string script = "X:1\nT:t\nK:C\nC|\n%%begintext\n";
    for (int i = 0; i < 150; ++i)
        script += "%c text " + std::to_string(i) + "\n";
    run_text(script);
    expect_model_mirrors_buffer();
    EXPECT_STREQ(ScriptLineList[4 + 100].name, "textblock");
    EXPECT_EQ(ScriptLineList[4 + 101].kind, LINE_COMMENT);
    EXPECT_EQ(line_number, buffer.GetLineCount());
}

TEST_F(EngineRun, TextBlockArgumentsAndDiscards)
{
    struct Case {
        const char* arg;
        bool message;
    };
    for (const Case& c : {Case{"skip", false}, Case{"wrong", true}}) {
        SCOPED_TRACE(c.arg);
        console.clear();
        run_text(std::string("X:1\nT:t\nK:C\nC|\n%%begintext ") + c.arg + "\nline\n%%endtext\nD|\n");
        expect_model_mirrors_buffer();
        expect_symbols_own_their_tokens();
        EXPECT_EQ(first_of_type(0, TEXT_BLOCK), -1);
        EXPECT_EQ(ScriptLineList[4].kind, LINE_PSEUDO);
        EXPECT_EQ(console.text().find("bad argument for begintext: wrong") != std::string::npos, c.message);
        EXPECT_EQ(first_token_text(0, first_of_type(0, NOTE, 1)), "D");
    }
}

TEST_F(EngineRun, SkipsAndHistory)
{
    run_file("skip_history.abc");
    expect_model_mirrors_buffer();
    expect_symbols_own_their_tokens();

    // The skip before K: has no voice to go to: no symbol, no editable token.
    EXPECT_EQ(ScriptLineList[2].kind, LINE_PSEUDO);
    EXPECT_EQ(ScriptLineList[2].editable_count, 0);

    EXPECT_EQ(ScriptLineList[3].kind, LINE_HISTORY);
    EXPECT_EQ(ScriptLineList[3].voice, 0);
    EXPECT_EQ(ScriptLineList[4].kind, LINE_HISTORY);
    EXPECT_EQ(ScriptLineList[4].voice, 1);
    EXPECT_EQ(ScriptLineList[5].kind, LINE_HISTORY);
    EXPECT_EQ(ScriptLineList[6].kind, LINE_BLANK);
    EXPECT_EQ(ScriptLineList[7].kind, LINE_METER);
    EXPECT_STREQ(tune_info.h, "written long ago");

    ASSERT_EQ(voice_count, 1);
    const int first = first_of_type(0, VERTICAL_SKIP);
    ASSERT_GE(first, 0);
    EXPECT_EQ(voice_symbols[0][first].value_a, 28);   // 1cm in whole points
    const int second = first_of_type(0, VERTICAL_SKIP, first + 1);
    ASSERT_GE(second, 0);
    EXPECT_EQ(voice_symbols[0][second].value_a, 12);
    EXPECT_EQ(ScriptLineList[10].kind, LINE_MUSIC);
    EXPECT_EQ(ScriptLineList[10].tokens[0].kind, TOKEN_SKIP);
    ASSERT_TRUE(LocateScriptToken(0, first));
    EXPECT_EQ(found_line_index, 10);
    EXPECT_EQ(first_token_text(0, first_of_type(0, NOTE, first)), "c");
    EXPECT_EQ(first_token_text(0, first_of_type(0, NOTE, second)).substr(0, 2), "C4");
}

TEST_F(EngineRun, HistoryEndsAtFieldOrEnd)
{
    run_text("X:1\nH:one\ntwo\nH:three\nfour\nT:title\nH:five\nsix");
    expect_model_mirrors_buffer();
    const int kinds[] = {LINE_XREF,    LINE_HISTORY, LINE_HISTORY, LINE_HISTORY,
                         LINE_HISTORY, LINE_TITLE,   LINE_HISTORY, LINE_HISTORY};
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(ScriptLineList[n].kind, kinds[n]) << n;
    EXPECT_EQ(ScriptLineList[4].voice, 1);
    EXPECT_STREQ(tune_info.t[0], "title");
}

TEST_F(EngineRun, BodyKeyAndMeterLinesKeepLaterSymbolsOnTheirTokens)
{
    run_file("body_fields.abc");
    expect_model_mirrors_buffer();
    expect_symbols_own_their_tokens();
    ASSERT_EQ(voice_count, 1);

    // The first note after each field line locates that note's own text.
    const int after_key = first_of_type(0, KEYSIG);
    ASSERT_GE(after_key, 0);
    EXPECT_EQ(first_token_text(0, first_of_type(0, NOTE, after_key)).substr(0, 1), "G");
    const int meter = first_of_type(0, TIMESIG);
    ASSERT_GE(meter, 0);
    EXPECT_EQ(first_token_text(0, first_of_type(0, NOTE, meter)).substr(0, 1), "g");
    const int clef = first_of_type(0, CLEF);
    ASSERT_GE(clef, 0);
    EXPECT_EQ(first_token_text(0, first_of_type(0, NOTE, clef)).substr(0, 2), "C,");
    EXPECT_EQ(ScriptLineList[6].kind, LINE_KEY);
    EXPECT_GT(ScriptLineList[6].untokened_units, 0);
    EXPECT_EQ(voice_table[0].key.clef_type, CLEF_BASS);
    EXPECT_EQ(voice_table[0].meter.default_length, 48);
}

// A field or a skip in the body before any voice makes voice "1" and goes
// into it, as a music line there would; the header's records stay as the
// header set them.
TEST_F(EngineRun, BodyFieldBeforeFirstVoiceGoesIntoVoiceOne)
{
    struct Case {
        const char* script;
        std::vector<int> types;
        int signature;
        int numerator;
    };
    const Case cases[] = {
        {"X:1\nM:4/4\nK:C\nK:D\n%%skip 10\nM:3/4\nCDE|\n", {KEYSIG, VERTICAL_SKIP, TIMESIG, NOTE}, 2, 3},
        {"X:1\nM:4/4\nK:C\nM:3/4\nCDE|\n", {TIMESIG, NOTE}, 0, 3},
        {"X:1\nM:4/4\nK:C\n%%skip 1cm\nCDE|\n", {VERTICAL_SKIP, NOTE}, 0, 4},
        {"X:1\nM:4/4\nL:1/8\nK:C\nL:1/4\nCDE|\n", {NOTE}, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        run_text(c.script);
        expect_model_mirrors_buffer();
        ASSERT_EQ(voice_count, 1);
        EXPECT_STREQ(voice_table[0].id, "1");
        EXPECT_EQ(voice_table[0].key.signature, c.signature);
        EXPECT_EQ(voice_table[0].meter.numerator, c.numerator);
        EXPECT_EQ(current_key.signature, 0);
        EXPECT_EQ(current_meter.numerator, 4);
        ASSERT_GE(voice_table[0].symbol_count, static_cast<int>(c.types.size()));
        for (std::size_t i = 0; i < c.types.size(); ++i)
            EXPECT_EQ(voice_symbols[0][i].type, c.types[i]) << "symbol " << i;
    }
    // The skip keeps its length; the body's L: gives the notes their length.
    run_text("X:1\nM:4/4\nK:C\n%%skip 1cm\nCDE|\n");
    EXPECT_EQ(voice_symbols[0][0].value_a, 28);
    run_text("X:1\nM:4/4\nL:1/8\nK:C\nL:1/4\nCDE|\n");
    EXPECT_EQ(voice_symbols[0][0].length, 48);
}

TEST_F(EngineRun, ZeroDenominatorsGetUsableValues)
{
    struct Case {
        const char* script;
        const char* meter_text;
    };
    const Case cases[] = {
        {"X:1\nM:4/0\nK:C\nCDEF|\n", "4/0"},
        {"X:1\nM:4/4\nL:1/0\nK:C\nCDEF|\n", "4/4"},
        {"X:1\nM:\nK:C\nCDEF|\n", ""},
        {"X:1\nM:3/4\nK:C\nCD|\nM:6/0\nEF|\n", "6/0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        run_text(c.script);
        EXPECT_STREQ(tune_info.m, c.meter_text);   // the text stays as written
        EXPECT_GT(current_meter.denominator, 0);
        EXPECT_GT(current_meter.default_length, 0);
        ASSERT_EQ(voice_count, 1);
        EXPECT_GT(voice_table[0].meter.denominator, 0);
        EXPECT_GT(voice_table[0].meter.numerator, 0);
        EXPECT_GT(voice_table[0].meter.default_length, 0);
        for (int i = 0; i < voice_table[0].symbol_count; ++i)
            if (voice_symbols[0][i].type == TIMESIG) {
                EXPECT_GT(voice_symbols[0][i].value_b, 0);
            }
    }
}

TEST_F(EngineRun, KeysBeyondSevenAccidentalsAreBounded)
{
    run_text("X:1\nK:B#\nB|\nK:Fb loc\nF|\n");
    expect_symbols_own_their_tokens();
    EXPECT_EQ(current_key.signature, 7);
    ASSERT_EQ(voice_count, 1);
    EXPECT_GE(voice_table[0].key.signature, -7);
    EXPECT_LE(voice_table[0].key.signature, 7);
    for (int i = 0; i < voice_table[0].symbol_count; ++i)
        if (voice_symbols[0][i].type == KEYSIG) {
            EXPECT_LE(voice_symbols[0][i].value_b, 7);
        }
    EXPECT_NE(console.text().find("more than seven accidentals"), std::string::npos);
}

TEST_F(EngineRun, FileHeaderOfAnEarlierRunIsForgotten)
{
    run_text("L:1/16\nX:1\nM:4/4\nK:C\nC|\n");
    EXPECT_EQ(voice_table[0].meter.default_length, 12);
    run_text("X:1\nM:4/4\nK:C\nC|\n");
    EXPECT_EQ(voice_table[0].meter.default_length, 24);
}

TEST_F(EngineRun, PseudoCommentsReachTheirReaders)
{
    std::string chords;
    {
        HookGuard hooks(engine_hooks());
        hooks->define_score_chord = [&](std::string_view d) { chords += std::string(d) + ";"; };
        run_text("%%scale 0.5\nX:1\n%%scale 0.7\n%%gchord Am7 x02010\nK:C\nC|\n");
    }
    EXPECT_EQ(chords, "Am7 x02010;");
    EXPECT_FLOAT_EQ(script_format.scale, 0.5f);
    EXPECT_FLOAT_EQ(current_format.scale, 0.7f);
    EXPECT_EQ(ScriptLineList[3].kind, LINE_PSEUDO);
    EXPECT_STREQ(ScriptLineList[3].name, "gchord");
}

TEST_F(EngineRun, OneTuneLeavesAnEmptyOutputFile)
{
    run_file("two_tunes.abc");
    const QString path = home.path() + "/NULL";
    ASSERT_TRUE(QFileInfo::exists(path));
    run_file("title_first.abc");
    EXPECT_EQ(QFileInfo(path).size(), 0);
    EXPECT_EQ(output_stream, nullptr);   // closed at the end of the run
    EXPECT_EQ(measure_only, 1);
    EXPECT_EQ(table_metrics, 1);
}

TEST_F(EngineRun, OutputFileThatCannotBeWrittenDoesNotStopTheRun)
{
    ASSERT_TRUE(QDir(home.path()).mkdir("NULL"));   // a folder of that name: no file can be opened
    output_mode = OutputMode::paged;
    run_file("two_tunes.abc");
    EXPECT_EQ(output_mode, OutputMode::paged);
    EXPECT_EQ(voice_count, 1);
    EXPECT_STREQ(tune_info.x, "2");
    output_mode = OutputMode::measuring;
}

TEST_F(EngineRun, HooksAreCalledAtTheirPlaces)
{
    int tunes = 0, flags = 0, resets = 0;
    {
        HookGuard hooks(engine_hooks());
        hooks->output_tune = [&](std::FILE*) { ++tunes; };
        hooks->set_line_start_flags = [&] { ++flags; };
        hooks->reset_output_lines = [&] { ++resets; };
        run_text("X:1\nT:a\nK:C\nC|\nT:b\nD|\nP:A\nQ:1/4=60\nE|\nX:2\nK:G\nG|\n");
    }
    EXPECT_EQ(tunes, 3);   // T:, P: and Q: inside the body
    EXPECT_EQ(flags, 1);
    EXPECT_EQ(resets, 2);   // each header K:
}

TEST_F(EngineRun, LineKindsOutsideAndInsideATune)
{
    const std::string long_comment = "%" + std::string(50000, 'a');
    run_text("%!first\n\\ backslash\n% plain\nCDE\n   \n" + long_comment + "\nX:1\nK:C\n%!not first\nw:la\n");
    const int kinds[] = {LINE_MAGIC, LINE_COMMENT, LINE_COMMENT, LINE_COMMENT, LINE_BLANK, LINE_COMMENT,
                         LINE_XREF,  LINE_KEY,     LINE_COMMENT, LINE_LYRICS,  LINE_BLANK};
    ASSERT_EQ(ScriptLineList.size(), std::size(kinds));
    for (std::size_t n = 0; n < std::size(kinds); ++n)
        EXPECT_EQ(ScriptLineList[n].kind, kinds[n]) << n;
    // The reader cuts a line beyond its limit; the line model keeps the rest.
    EXPECT_TRUE(joined_tokens(5) == buffer_line(5)) << joined_tokens(5).size();
    EXPECT_EQ(voice_count, 0);   // "CDE" outside a tune is not music
}

TEST_F(EngineRun, LinesBeyondTheReadersLimitJoinBackWhole)
{
    // A two-byte character across the limit: the cut falls before it.
    const std::string across = std::string(script_line_limit - 20, ' ') + "\xD6\xD0" + std::string(30, 'z');
    struct Case {
        const char* name;
        std::string script;
        int line;   // the long line
    };
    const Case cases[] = {
        {"music line with a comment", "X:1\nK:C\ncde %" + across + "\n", 2},
        {"music line cut before its last notes",
         "X:1\nK:C\ncd" + std::string(script_line_limit - 3, ' ') + "\xD6\xD0" + "ef\n", 2},
        {"lyrics", "X:1\nK:C\ncde\nw:" + across + "\n", 3},
        {"history continuation", "X:1\nH:first\n" + across + "\nK:C\n", 2},
        {"field in a history", "X:1\nH:first\nN:" + across + "\nK:C\n", 2},
        {"text block line", "X:1\nK:C\nc\n%%begintext\n" + across + "\n%%endtext\nd\n", 4},
        {"pseudo-comment", "X:1\nK:C\n%%vskip 1" + across + "\nc\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_document_state();
        lorv::ConsoleCapture console;
        run_text(c.script);
        ASSERT_EQ(static_cast<int>(ScriptLineList.size()), buffer.GetLineCount());
        ASSERT_GT(buffer.GetLineLength(c.line), script_line_limit);
        for (int n = 0; n < buffer.GetLineCount(); ++n) {
            const std::string joined = joined_tokens(n);
            // Compared whole, reported by size: the lines are 40000 bytes.
            EXPECT_TRUE(joined == buffer_line(n))
                << "line " << n << ": " << joined.size() << " bytes of " << buffer_line(n).size();
        }
    }
}

TEST(Tempo, FieldForms)
{
    struct Case {
        const char* q;
        int bpm, num, den;
        const char* text;
        bool message;
    };
    const Case cases[] = {
        {"1/8=100", 100, 1, 8, "", false},
        {"C=90", 90, 1, 4, "", false},
        {"\"Allegro vivace\" 1/4=132", 132, 1, 4, "Allegro vivace", false},
        {"3/8=60", 60, 3, 8, "", false},
        {"76", 76, 1, 4, "", false},
        {"C/4=100", 100, 1, 4, "", false},
        {"C/0=100", 100, 1, 4, "", true},     // reported, no division by zero
        {"C/0=", 61, 3, 16, "", true},        // reported, then ignored: no "=" and digit
        {"1/2000=10", 120, 1, 4, "", true},   // would make the tick divisor zero
        {"1/0=80", 80, 1, 4, "", true},       // reported, the default unit stands in
        {"Adagio", 61, 3, 16, "", false},
        {"", 61, 3, 16, "", false},
    };
    voice_count = 0;
    current_meter.default_length = 24;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.q);
        lorv::ConsoleCapture console;
        tempo_bpm = 61;
        tempo_unit_num = 3;
        tempo_unit_den = 16;
        tempo_text.clear();
        std::strcpy(tune_info.q, c.q);
        parse_tempo_string();
        EXPECT_EQ(tempo_bpm, c.bpm);
        EXPECT_EQ(tempo_unit_num, c.num);
        EXPECT_EQ(tempo_unit_den, c.den);
        EXPECT_EQ(tempo_text, c.text);
        EXPECT_EQ(!console.text().empty(), c.message) << console.text();
        EXPECT_GE(static_cast<long long>(tempo_unit_num) * tempo_bpm * 192 / tempo_unit_den, 1);
    }
    tune_info.q[0] = '\0';
}

}   // namespace
