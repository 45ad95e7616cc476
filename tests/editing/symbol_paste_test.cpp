// Copy and paste of symbols at the caret: what is pasted is written into the
// script, a refused paste changes neither the score nor the caret.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <random>

#include "editing/symbol_clipboard.h"
#include "engine/edit_state.h"
#include "platform/device_context_recording.h"
#include "render/layout_geometry.h"
#include "render/score_layout.h"
#include "write_back_harness.h"

namespace {

// The voices text goes between the K: line and the music, so it must bring its own line ends, as
// the body does.
std::string tune(const std::string& body, const std::string& voices = "")
{
    return "%LORV2\r\nX:1\r\nT:Test\r\nM:4/4\r\nL:1/8\r\nK:C\r\n" + voices + body;
}

// Counts from 0 and gives an index into voice 0, or -1 when there are too few. n goes down on a
// matching type alone: with c d | e, nth(NOTE, 2) passes over the bar and gives 3. The result is
// not a display column; place_caret adds the offset.
int nth(int type, int n = 0)
{
    for (int c = 0; c < voice_table[0].symbol_count; ++c)
        if (voice_symbols[0][c].type == type && n-- == 0)
            return c;
    return -1;
}

// Compares the caret, its anchors, the selection and the chosen head. Other fields of the edit
// state may differ without failing a test.
bool same_state(const EditStateRecord& a, const EditStateRecord& b)
{
    return a.EditRow == b.EditRow && a.CaretIndex == b.CaretIndex && a.CaretAnchor == b.CaretAnchor &&
        a.SelAnchor == b.SelAnchor && a.SelActive == b.SelActive && a.SelStart == b.SelStart && a.SelEnd == b.SelEnd &&
        a.CaretHead == b.CaretHead;
}

class SymbolPaste : public EditRun {
protected:
    // The edit state is reset while the base fixture still stands.
    void TearDown() override
    {
        ResetEditState();
        EditRun::TearDown();
    }
    // The score as the screen-edit view lays it out.
    void lay_out(const std::string& script)
    {
        load(script, LineBreaking::one_line);
        lorv::RecordingDeviceContext dc;
        // Drawing is what fills the rows that the caret code works on, so it is needed after each
        // load even though the recorded drawing is not looked at. A failed ASSERT here leaves this
        // helper alone, not the test that called it.
        draw_continuous(dc);
        ASSERT_GT(row_count(), 0);
    }
    // The caret on row 0 (voice 0) before column, with columns from..to - 1 selected.
    void place_caret(int column, int from = -1, int to = -1)
    {
        // Starting from a reset state means that a call without from leaves no selection behind
        // from an earlier one.
        ResetEditState();
        EditState.EditRow = 0;
        // Both nth and the offset below refer to voice 0, so a caret in another voice would make
        // the columns meaningless.
        ASSERT_EQ(CaretVoice(), 0);
        const int offset = DisplayOffset(0);
        EditState.CaretIndex = EditState.CaretAnchor = column + offset;
        if (from >= 0) {
            EditState.SelStart = EditState.SelAnchor = from + offset;
            EditState.SelEnd = EditState.SelActive = to + offset;
        }
    }
    // Gives the stream for the symbols from..to - 1 without touching the clipboard. It leaves that
    // selection and the caret in place, so a test must place the caret again before it pastes.
    std::string copied(int from, int to)
    {
        place_caret(from, from, to);
        return copy_selection_bytes();
    }
};

TEST_F(SymbolPaste, PastedSymbolsAreWrittenAndTheCaretFollowsThem)
{
    struct Case {
        const char* name;
        std::string script;
        int copy_from, copy_to;   // chord columns as n-th NOTE
        int caret;                // n-th NOTE the caret stands before
        int select_to;            // n-th NOTE ending a selection, -1 none
        std::string holds;
    };
    // In the third case notes 4 and 5, g and a, are replaced by note 0, turning "g a b c" into "c
    // b c". In the first, the chord's length comes back written on each of its heads, so [ceg]2 is
    // found as [c2e2g2].
    const std::vector<Case> cases = {
        {"a chord with its grace, slur and tuplet", "(3{g}[ceg]2 d e | f g a b |\r\n", 0, 1, 3, -1,
         "| (3{g}[c2e2g2] f"},
        {"a beamed pair before a note", "cd ef | g2 a2 |\r\n", 0, 2, 4, -1, "cd g2"},
        {"over a selection", "c d e f | g a b c |\r\n", 0, 1, 4, 6, "| c b c"},
        {"a tied note keeps its tie", "c- c d e |\r\n", 0, 1, 3, -1, "d c- e"},
    };
    for (const Case& c : cases) {
        {
            const LineBreaking mode = LineBreaking::one_line;
            SCOPED_TRACE(c.name);
            reset_engine_state();
            lay_out(tune(c.script));
            // Stops here because a failed ASSERT inside lay_out does not end this test.
            if (HasFatalFailure())
                return;
            const std::string bytes = copied(nth(NOTE, c.copy_from), nth(NOTE, c.copy_to));
            ASSERT_FALSE(bytes.empty());
            // The number of symbols copied. It is taken before the paste, since the paste shifts
            // the indexes nth returns.
            const int k = nth(NOTE, c.copy_to) - nth(NOTE, c.copy_from);
            if (c.select_to >= 0)
                place_caret(nth(NOTE, c.caret), nth(NOTE, c.caret), nth(NOTE, c.select_to));
            else
                place_caret(nth(NOTE, c.caret));
            // The symbols go in at the start of a selection if there is one, otherwise at the
            // caret. The paste then leaves the caret k further on, however many symbols it
            // replaced: in the third case two go, yet the caret moves by one.
            const int caret =
                std::min(EditState.CaretIndex, EditState.SelStart >= 0 ? EditState.SelStart : EditState.CaretIndex);
            // The check's fresh run resets the caret: it is taken right after the paste.
            EditStateRecord after;
            const std::string edited = edit_and_check(
                [&](CCrystalTextBuffer&) {
                    const bool done = paste_symbol_bytes(bytes) == 1;
                    after = EditState;
                    return done;
                },
                mode);
            EXPECT_NE(edited.find(c.holds), std::string::npos) << "missing " << c.holds << " in\n" << edited;
            EXPECT_EQ(after.CaretIndex, caret + k);
            EXPECT_EQ(after.CaretAnchor, caret + k);
            EXPECT_EQ(after.SelStart, after.SelEnd);
            if (HasFailure())
                return;
        }
    }
}

TEST_F(SymbolPaste, RefusedStreamsChangeNothing)
{
    lay_out(tune("c d e f | g a b c |\r\n"));
    const std::string note = copied(nth(NOTE), nth(NOTE) + 1);
    ASSERT_FALSE(note.empty());
    // Byte 0 of the stream holds the display style and byte 8 the type of the first symbol, so
    // changing one byte of a good stream gives each of these two refusals. Zeros in bytes 4 to 7
    // give a stream without symbols.
    std::string jianpu = note;
    jianpu[0] = STYLE_JIANPU;
    std::string unknown_type = note;
    unknown_type[8] = CLEF;
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"another display style", jianpu},
        {"no symbols", note.substr(0, 4) + std::string(4, '\0')},
        {"cut short", note.substr(0, note.size() - 1)},
        {"a clef", unknown_type},
        {"nothing", ""},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // Two notes are selected on purpose: a paste that deleted the selection before checking
        // the stream would be caught here.
        place_caret(nth(NOTE, 2), nth(NOTE, 2), nth(NOTE, 4));
        const EditStateRecord before = EditState;
        EditStateRecord after;
        // The edit reports whether the paste did anything, and the last argument says that it must
        // not have. As in the test above, the state is copied inside the edit, before the check
        // runs the script again.
        edit_and_check(
            [&](CCrystalTextBuffer&) {
                const bool done = paste_symbol_bytes(bytes) != 0;
                after = EditState;
                return done;
            },
            LineBreaking::one_line, false);
        EXPECT_TRUE(same_state(after, before)) << "the caret moved";
    }
}

// Damaged copies of a real stream pasted into a score: each is refused with
// nothing changed, or pasted with the script and memory in agreement.
TEST_F(SymbolPaste, DamagedStreamsAreRefusedOrPastedWhole)
{
    lay_out(tune("(3{g}[ceg]2 d e | \"Am\"f g !trill!a b |\r\n"));
    // Copies from the first symbol up to the second bar line, so the first bar line is in the
    // stream and the last is not.
    const std::string seed = copied(0, nth(BAR, 1));
    ASSERT_FALSE(seed.empty());
    const std::string script = buffer.GetWholeText();
    // A fixed seed, so a failing round number can be run again with the same damage.
    std::mt19937 random(2707);
    for (int round = 0; round < 150; ++round) {
        std::string bytes = seed;
        std::uniform_int_distribution<std::size_t> place(0, bytes.size() - 1);
        switch (round % 3) {
        case 0:
            // Flips one to three bits. Two flips may hit the same bit and cancel out, so a round
            // can also paste an undamaged stream.
            for (int n = 1 + static_cast<int>(random() % 3); n > 0; --n)
                bytes[place(random)] ^= static_cast<char>(1u << (random() % 8));
            break;
        case 1:
            // The new length is at most one byte less than the old, so the stream is cut in every
            // such round, perhaps to nothing.
            bytes.resize(place(random));
            break;
        default: {
            const std::size_t from = place(random);
            // Repeats a stretch in front of itself. Its length is a multiple of 4 from 4 to 64
            // bytes, or less where the stream ends first.
            bytes.insert(from, bytes.substr(from, std::min<std::size_t>(4 + 4 * (random() % 16), bytes.size() - from)));
        }
        }
        SCOPED_TRACE(testing::Message() << "round " << round);
        reset_engine_state();
        lay_out(script);
        place_caret(nth(NOTE, 3));
        const EditStateRecord before = EditState;
        DecodedSymbols read;
        // Decoding beforehand tells which outcome to expect: a paste is due when the stream
        // decodes, holds symbols and has the staff style. Otherwise it must be refused.
        const bool readable = decode_symbols(bytes, read) && !read.symbols.empty() && read.style == STYLE_STAFF;
        if (!readable) {
            EditStateRecord after;
            edit_and_check(
                [&](CCrystalTextBuffer&) {
                    const bool done = paste_symbol_bytes(bytes) != 0;
                    after = EditState;
                    return done;
                },
                LineBreaking::one_line, false);
            EXPECT_TRUE(same_state(after, before)) << "the caret moved";
        } else {
            // Values the layout derives (flags, stems) may arrive damaged; the
            // pasted symbols must still be whole script the engine reads.
            {
                ScriptEditBufferScope scope(&buffer);
                EXPECT_EQ(paste_symbol_bytes(bytes), 1);
            }
            expect_model_mirrors_buffer();
            // The caret moves by the number of symbols decoded, not by the number in the seed,
            // since the damage may have changed it. This is checked before the script is run
            // afresh below, which resets the caret.
            EXPECT_EQ(EditState.CaretIndex, before.CaretIndex + static_cast<int>(read.symbols.size()));
            // The edited text is loaded into a buffer of its own and run from the start, so it
            // must stand as a script without help from what is in memory.
            CCrystalTextBuffer fresh;
            ASSERT_TRUE(fresh.LoadFromText(buffer.GetWholeText()));
            EXPECT_EQ(run_script(fresh, LineBreaking::one_line), script_run_ok);
        }
        if (HasFailure())
            return;
    }
}

// Through the clipboard: copy puts the stream under the private type, cut
// also deletes the selection, paste reads it back; a clipboard without the
// type gives the message and changes nothing.
TEST_F(SymbolPaste, TheClipboardCarriesTheStream)
{
    std::vector<std::string> messages;
    // Messages are collected here, so the test can check both their text and how many there were.
    clipboard_message_hook() = [&](const char* text) { messages.emplace_back(text); };
    lay_out(tune("c d e f | g a b c |\r\n"));
    ScriptEditBufferScope scope(&buffer);

    // Replaces whatever the clipboard held, so the first paste surely finds no symbols.
    QGuiApplication::clipboard()->setText(QStringLiteral("plain text"));
    EXPECT_FALSE(ClipboardHasSymbols());
    place_caret(nth(NOTE, 1));
    const std::string before = buffer.GetWholeText();
    EXPECT_EQ(PasteSymbols(), 0);
    EXPECT_EQ(messages, std::vector<std::string>{"Failed to get Clipboard data!"});
    EXPECT_EQ(buffer.GetWholeText(), before);

    place_caret(nth(NOTE, 0), nth(NOTE, 0), nth(NOTE, 2));
    const std::string bytes = copy_selection_bytes();
    EXPECT_EQ(CopySymbols(false), 1);
    ASSERT_TRUE(ClipboardHasSymbols());
    const QByteArray held = QGuiApplication::clipboard()->mimeData()->data(QString::fromLatin1(symbol_clipboard_mime));
    // The length is passed because the stream may contain zero bytes, which would end a plain C
    // string early.
    EXPECT_EQ(std::string(held.constData(), static_cast<std::size_t>(held.size())), bytes);
    EXPECT_EQ(buffer.GetWholeText(), before) << "a copy changes nothing";

    EXPECT_EQ(CopySymbols(true), 1);
    // The cut removes c and d, so the music now begins with e.
    EXPECT_NE(buffer.GetWholeText().find("K:C\r\ne f"), std::string::npos) << buffer.GetWholeText();
    // The notes are now e f g a and so on, so note 3 is the a, and the pasted pair lands between g
    // and a.
    place_caret(nth(NOTE, 3));
    EXPECT_EQ(PasteSymbols(), 1);
    EXPECT_NE(buffer.GetWholeText().find("| g c d a"), std::string::npos) << buffer.GetWholeText();
    // Still the one message from the failed paste: the copy, the cut and the good paste gave none.
    EXPECT_EQ(messages.size(), 1u);
    clipboard_message_hook() = nullptr;
}

}   // namespace
