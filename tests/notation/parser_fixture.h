#pragma once
// A clean engine state for the parser tests: fresh tables, a selected tune
// with meter 4/4 and unit 1/8, the standard format with line ends honoured.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notation/engine.h"
#include "notation/engine_setup.h"
#include "notation/format.h"
#include "notation/music_line.h"
#include "notation/score.h"
#include "notation/script_lines.h"
#include "notation/script_reader.h"
#include "notation/voices.h"
#include "platform/console.h"
#include "tests/engine_state_fixture.h"

class ParserTest : public EngineStateTest {
protected:
    void SetUp() override
    {
        EngineStateTest::SetUp();
        set_option_defaults(1);
        alloc_engine_tables();
        reset_symbol_template();
        set_standard_format(current_format);
        current_format.continueall = 0;
        current_meter = MeterRecord{};
        set_meter("4/4", current_meter);
        current_meter.default_length = 24;
        current_key = KeyRecord{};
        current_key.tonic_letter = 2;
        current_key.tonic_accidental = 2;
        tune_info = TuneInfo{};
        tune_selected = true;
        in_tune = true;
        in_tune_body = true;
        voice_count = 0;
        line_number = 1;
        reset_tune_parser();
        ClearPendingTokens();
        console.clear();
    }
    void TearDown() override
    {
        tune_selected = false;
        EngineStateTest::TearDown();
    }

    // Parses one music line into the current voice (voice "1" made first when
    // none exists), as the line reader does.
    void line(const std::string& text)
    {
        if (voice_count == 0)
            current_voice = switch_voice("1");
        ClearPendingTokens();
        parse_music_line(text);
    }
    const std::vector<SymbolRecord>& syms(int voice = -1) { return voice_symbols[voice < 0 ? current_voice : voice]; }
    int count(int voice = -1) { return voice_table[voice < 0 ? current_voice : voice].symbol_count; }

    lorv::ConsoleCapture console;
};
