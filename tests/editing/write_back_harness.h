#pragma once
// The promise of screen editing: after an edit operation the symbols in memory
// are what a fresh engine run of the edited script gives, and one undo of the
// script buffer takes the whole edit back (one redo puts it back).
//
// EditRun runs a script as the score view does (with the staff ends the
// layout appends), lets an edit run inside one undo group, and checks that
// promise symbol by symbol, voice by voice.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "editing/edit_ops.h"
#include "engine/engine_entry.h"
#include "notation/line_writers.h"
#include "notation/script_lines.h"
#include "notation/symbol_writer.h"
#include "notation/text_measure.h"
#include "platform/console.h"
#include "platform/program_folder.h"
#include "platform/text_buffer.h"
#include "render/geometry.h"
#include "tests/engine_state_fixture.h"

// What a voice and its symbols hold that a fresh run must give again.
inline std::string describe_symbol(const SymbolRecord& s)
{
    std::ostringstream o;
    o << "type " << s.type;
    if (s.type == STAFF_END)
        return o.str();
    o << " len " << s.length << " dl " << s.default_length << " heads " << s.head_count << " [";
    // The layout orders a chord's heads for its stem; the chord is the same.
    std::vector<std::string> heads;
    for (int h = 0; h < s.head_count && h < static_cast<int>(s.heads.size()); ++h) {
        const NoteHead& n = s.heads[h];
        std::ostringstream head;
        head << " (" << n.pitch << "," << n.length << "," << n.accidental << ",s" << n.slur_start << ",e" << n.slur_end
             << ",t" << n.tie << ",f" << n.tied_from << ",m" << n.mark_count << ")";
        heads.push_back(head.str());
    }
    std::sort(heads.begin(), heads.end());
    for (const std::string& h : heads)
        o << h;
    o << " ] beam " << s.beam_start << s.beam_end << " slur " << s.slur_starts << "/" << s.slur_ends << " tie "
      << s.tie_starts << "/" << s.tie_ends << " hairpin " << s.hairpin_start << "/" << s.hairpin_end << " clef "
      << s.clef_type << "/" << s.clef_offset << " line_end " << s.line_end << " kind " << s.head_kind << "/" << s.flags
      << "/" << s.dots << " hidden " << s.hidden << " tuplet " << s.tuplet_p << ":" << s.tuplet_q << ":" << s.tuplet_r
      << " values " << s.value_a << "," << s.value_b << "," << s.value_c;
    if (s.type == KEYSIG)
        o << "," << s.value_d << " root " << s.key_root << "/" << s.key_root_acc;
    if (s.type == NOTE)
        o << " voice " << s.voice;
    // Typed quotes are written as escapes; what is shown is the same.
    o << " text '" << decode_decimal_escapes(s.text) << "' kind " << s.text_kind << " text2 '"
      << decode_decimal_escapes(s.text2) << "'";
    o << " grace " << s.grace.count;
    if (s.grace.count > 0) {
        o << "/" << s.grace.style;
        for (int g = 0; g < s.grace.count && g < static_cast<int>(s.grace.pitches.size()); ++g)
            o << " " << s.grace.pitches[g] << "," << s.grace.accidentals[g] << ","
              << (g < static_cast<int>(s.grace.ties.size()) ? s.grace.ties[g] : 0);
    }
    o << " deco";
    for (int d = 0; d < s.decorations.count && d < static_cast<int>(s.decorations.codes.size()); ++d)
        o << " " << s.decorations.codes[d] << "'"
          << (d < static_cast<int>(s.decorations.texts.size()) ? decode_decimal_escapes(s.decorations.texts[d]) : "")
          << "'";
    return o.str();
}

inline std::string describe_voice(int v)
{
    const VoiceRecord& r = voice_table[v];
    std::ostringstream o;
    o << "id '" << r.id << "' name '" << r.name << "' sname '" << r.short_name << "' style " << r.style << " play "
      << r.play << " instrument " << r.instrument << " volume " << r.volume << " bracket " << r.bracket << " clef "
      << r.key.clef_type << "/" << r.key.octave_shift << " stems " << r.stems << " staves " << r.staves << " brace "
      << r.brace << " gchords " << r.show_gchords << " space " << r.space << " count " << r.symbol_count;
    return o.str();
}

// The first header as the line model holds it, and the lyrics of a voice.
inline std::string describe_header()
{
    TuneInfo h;
    ReadHeaderFields(h);
    std::ostringstream o;
    o << "T '" << h.t[0] << "' '" << h.t[1] << "' C";
    for (int i = 0; i < h.composer_count; ++i)
        o << " '" << h.c[i] << "'";
    o << " S '" << h.s << "' I '" << h.i << "' M '" << h.m << "' K '" << h.k << "'";
    return o.str();
}

inline std::string describe_lyrics(int v)
{
    std::ostringstream o;
    o << "verses " << voice_table[v].verse_count;
    if (v < static_cast<int>(lyrics_store.size()))
        for (const LyricLine& line : lyrics_store[v]) {
            // Syllables past the last one are no syllables.
            std::size_t used = line.size();
            while (used > 0 && line[used - 1].empty())
                --used;
            o << " |";
            for (std::size_t k = 0; k < used; ++k)
                o << " '" << line[k] << "'";
        }
    return o.str();
}

struct ScoreSnapshot {
    std::string header;
    std::vector<std::string> voices;
    std::vector<std::vector<std::string>> symbols;
};

inline ScoreSnapshot take_snapshot()
{
    ScoreSnapshot snap;
    snap.header = describe_header();
    for (int v = 0; v < voice_count; ++v) {
        snap.voices.push_back(describe_voice(v) + " " + describe_lyrics(v));
        std::vector<std::string> syms;
        for (int c = 0; c < voice_table[v].symbol_count && c < static_cast<int>(voice_symbols[v].size()); ++c)
            syms.push_back(describe_symbol(voice_symbols[v][c]));
        snap.symbols.push_back(std::move(syms));
    }
    return snap;
}

inline void expect_same_score(const ScoreSnapshot& memory, const ScoreSnapshot& fresh)
{
    EXPECT_EQ(memory.header, fresh.header);
    ASSERT_EQ(memory.voices.size(), fresh.voices.size());
    for (std::size_t v = 0; v < memory.voices.size(); ++v) {
        SCOPED_TRACE(testing::Message() << "voice " << v);
        EXPECT_EQ(memory.voices[v], fresh.voices[v]);
        const auto& a = memory.symbols[v];
        const auto& b = fresh.symbols[v];
        for (std::size_t c = 0; c < std::max(a.size(), b.size()); ++c) {
            EXPECT_EQ(c < a.size() ? a[c] : "(none)", c < b.size() ? b[c] : "(none)") << "symbol " << c;
            if (testing::Test::HasFailure())
                return;
        }
    }
}

// One row of a table of edits: a script, the edit (it returns whether the
// edit operations reported success), and the texts the edited script holds
// and those it no longer holds.
struct EditCase {
    const char* name;
    std::string script;
    std::function<bool(CCrystalTextBuffer&)> edit;
    std::vector<std::string> holds;
    std::vector<std::string> lacks;
    bool succeeds = true;
};

class EditRun : public EngineStateTest {
protected:
    // The engine over the buffer as screen editing runs it, with every
    // voice's staff end.
    void run(LineBreaking lines)
    {
        ASSERT_EQ(run_script(buffer, lines), script_run_ok);
        for (int v = 0; v < voice_count; ++v)
            append_staff_end(v);
    }
    void load(const std::string& script, LineBreaking lines)
    {
        ASSERT_TRUE(buffer.LoadFromText(script));
        run(lines);
    }

    std::string line_of(int n) const { return std::string(buffer.GetLineChars(n), buffer.GetLineLength(n)); }

    // One line model entry per buffer line, each joining back to its line.
    void expect_model_mirrors_buffer() const
    {
        ASSERT_EQ(static_cast<int>(ScriptLineList.size()), buffer.GetLineCount());
        for (int n = 0; n < buffer.GetLineCount(); ++n) {
            std::string joined;
            for (const ScriptToken& t : ScriptLineList[n].tokens)
                joined += t.text;
            EXPECT_EQ(joined, line_of(n)) << "line " << n;
        }
    }

    // Runs edit (which reports success) inside one undo group and checks the
    // promise. Returns the edited script.
    std::string edit_and_check(const std::function<bool(CCrystalTextBuffer&)>& edit, LineBreaking lines,
                               bool expect_success = true)
    {
        const std::string before = buffer.GetWholeText();
        const ScoreSnapshot unchanged = take_snapshot();
        bool ok = false;
        {
            ScriptEditBufferScope scope(&buffer);
            BeginScriptUndoGroup();
            ok = edit(buffer);
            EndScriptUndoGroup();
        }
        EXPECT_EQ(ok, expect_success);
        expect_model_mirrors_buffer();
        const ScoreSnapshot memory = take_snapshot();
        const std::string after = buffer.GetWholeText();
        if (!expect_success) {
            EXPECT_EQ(after, before) << "a failed edit changed the script";
            expect_same_score(memory, unchanged);
            return after;
        }
        CCrystalTextBuffer fresh_buffer;
        EXPECT_TRUE(fresh_buffer.LoadFromText(after));
        EXPECT_EQ(run_script(fresh_buffer, lines), script_run_ok);
        for (int v = 0; v < voice_count; ++v)
            append_staff_end(v);
        {
            SCOPED_TRACE("edited script:\n" + after);
            expect_same_score(memory, take_snapshot());
        }
        if (after != before) {
            EXPECT_TRUE(buffer.Undo());
            EXPECT_EQ(buffer.GetWholeText(), before) << "one undo must restore the script";
            EXPECT_TRUE(buffer.Redo());
            EXPECT_EQ(buffer.GetWholeText(), after) << "one redo must repeat the edit";
        }
        return after;
    }

    // Each case, as screen editing runs the engine (one line) and as the page
    // view does (line ends kept); stops at the first case that fails.
    void check_edit_cases(const std::vector<EditCase>& cases)
    {
        for (const EditCase& c : cases) {
            for (LineBreaking mode : {LineBreaking::one_line, LineBreaking::as_formatted}) {
                SCOPED_TRACE(testing::Message()
                             << c.name << (mode == LineBreaking::one_line ? " (one line)" : " (pages)"));
                reset_engine_state();
                load(c.script, mode);
                if (testing::Test::HasFatalFailure())
                    return;
                const std::string edited = edit_and_check(c.edit, mode, c.succeeds);
                for (const std::string& text : c.holds)
                    EXPECT_NE(edited.find(text), std::string::npos) << "missing " << text << " in\n" << edited;
                for (const std::string& text : c.lacks)
                    EXPECT_EQ(edited.find(text), std::string::npos) << "still " << text << " in\n" << edited;
                if (testing::Test::HasFailure())
                    return;
            }
        }
    }

    CCrystalTextBuffer buffer;
    lorv::ConsoleCapture console;
};
