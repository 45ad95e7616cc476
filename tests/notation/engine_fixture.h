#pragma once
// Runs the engine over a script held in a text buffer, with the program's
// folder (where the run writes "NULL") in a temporary folder.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "notation/engine.h"
#include "notation/engine_flags.h"
#include "notation/format.h"
#include "notation/script_lines.h"
#include "platform/console.h"
#include "platform/program_folder.h"
#include "platform/text_buffer.h"
#include "tests/engine_state_fixture.h"

// The engine run itself (run_engine, not the views' entry): the flags it
// leaves set are part of what these tests look at.
class EngineRun : public EngineStateTest {
protected:
    void SetUp() override
    {
        EngineStateTest::SetUp();
        ASSERT_TRUE(home.isValid());
        qputenv("LORV_HOME", home.path().toLocal8Bit());
        lorv::reset_program_folder();
    }

    void run_text(const std::string& text)
    {
        ASSERT_TRUE(buffer.LoadFromText(text, crlf_style::lf));
        ParseSourceBuffer = &buffer;
        script_line_cursor = 0;
        ASSERT_EQ(run_engine("NULL"), 0);
    }
    void run_file(const std::string& name)
    {
        std::ifstream in(std::string(LORV_TEST_DATA) + "/engine/" + name, std::ios::binary);
        ASSERT_TRUE(in) << name;
        std::stringstream bytes;
        bytes << in.rdbuf();
        run_text(bytes.str());
    }

    std::string joined_tokens(int line) const
    {
        std::string text;
        for (const ScriptToken& t : ScriptLineList[line].tokens)
            text += t.text;
        return text;
    }
    std::string buffer_line(int line) const
    {
        return std::string(buffer.GetLineChars(line), buffer.GetLineLength(line));
    }

    // One ScriptLine per buffer line, and every line's tokens give it back.
    void expect_model_mirrors_buffer()
    {
        ASSERT_EQ(static_cast<int>(ScriptLineList.size()), buffer.GetLineCount());
        for (int n = 0; n < buffer.GetLineCount(); ++n)
            EXPECT_EQ(joined_tokens(n), buffer_line(n)) << "line " << n;
    }

    // The token a symbol unit locates, {-1, -1} when none.
    std::pair<int, int> token_of(int voice, int symbol)
    {
        if (!LocateScriptToken(voice, symbol))
            return {-1, -1};
        return {found_line_index, found_token_index};
    }
    const ScriptToken* token_at(std::pair<int, int> at) const
    {
        if (at.first < 0 || at.second < 0)
            return nullptr;
        return &ScriptLineList[at.first].tokens[at.second];
    }

    // Every symbol unit of every voice locates a token of its own whose kind
    // fits the symbol, or (clef, key and meter changes made by a whole field
    // line) no token at all.
    void expect_symbols_own_their_tokens()
    {
        std::set<std::pair<int, int>> used;
        for (int v = 0; v < voice_count; ++v) {
            const auto& syms = voice_symbols[v];
            ASSERT_EQ(static_cast<int>(syms.size()), voice_table[v].symbol_count);
            for (int c = 0; c < voice_table[v].symbol_count; ++c) {
                SCOPED_TRACE(testing::Message() << "voice " << v << " symbol " << c);
                const int type = syms[c].type;
                const bool joined = c > 0 && type == KEYSIG && (syms[c - 1].type == KEYSIG || syms[c - 1].type == CLEF);
                const auto at = token_of(v, c);
                if (joined)
                    continue;
                const ScriptToken* token = token_at(at);
                if (!token) {
                    EXPECT_TRUE(type == CLEF || type == KEYSIG || type == TIMESIG) << "type " << type;
                    continue;
                }
                EXPECT_TRUE(used.insert(at).second) << "token shared: line " << at.first << " token " << at.second;
                EXPECT_EQ(token->voice >= 0 ? token->voice : ScriptLineList[at.first].voice, v);
                const int kind = token->kind;
                if (type == CLEF || type == KEYSIG || type == TIMESIG)
                    EXPECT_TRUE(kind == type || kind == TOKEN_INLINE_FIELD) << "kind " << kind;
                else
                    EXPECT_EQ(kind, type);
            }
        }
    }

    CCrystalTextBuffer buffer;
    QTemporaryDir home;
    lorv::ConsoleCapture console;
};
