// Screen editing by keys, palette choices and the editing commands: each
// edit goes through the write-back harness (memory equals a fresh run of the
// edited script, one undo restores the script byte for byte, one redo repeats
// it), and a refused edit changes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "chords/chord_shape.h"
#include "editing/edit_hotkeys.h"
#include "editing/edit_tool_state.h"
#include "editing/palette_insert.h"
#include "editing/score_commands.h"
#include "editing/score_input.h"
#include "editing/score_input_commands.h"
#include "engine/edit_state.h"
#include "notation/user_decorations.h"
#include "platform/device_context_recording.h"
#include "render/layout_geometry.h"
#include "render/score_layout.h"
#include "write_back_harness.h"

namespace {

// Builds a whole script around one line of music. L:1/8 makes a bare letter an eighth, so the
// quarter an edit key inserts shows as C2 and a whole note as c8. A V: line passed in voices lands
// after K: and before the music; without it the script has no voice line at all.
std::string tune(const std::string& body, const std::string& voices = "", const std::string& key = "C")
{
    return "%LORV2\r\nX:1\r\nT:Test\r\nM:4/4\r\nL:1/8\r\nK:" + key + "\r\n" + voices + body;
}

const std::string staff = tune("cdef |\r\n");
const std::string jianpu = tune("cdef |\r\n", "V:1 style=jianpu\r\n");
const std::string tab = tune("a3 b2 |\r\n", "V:1 style=tab\r\n");

// A host without a window: it keeps what the input code asks for in plain members, so a test can
// read the scroll offset, the palettes shown and the drag state afterwards. The visible width is
// fixed at 300, which makes automatic scrolling repeatable.
class NullHost : public ScoreInputHost {
public:
    void scroll_to_caret() override { ++scrolls; }
    void update_caret() override {}
    void update_chord_panel() override {}
    void show_palettes(int style) override { palettes = style; }
    void palette_changed() override { ++palette_changes; }
    void begin_drag() override { dragging = true; }
    void end_drag() override { dragging = false; }
    float offset_x() const override { return offset; }
    void set_offset_x(float x) override { offset = x; }
    float visible_width() const override { return 300; }
    int scrolls = 0, palettes = -1, palette_changes = 0;
    bool dragging = false;
    float offset = 0;
};

// Joins the write-back harness of EditRun with a caret. Display indexes count the symbols the
// layout puts at the start of a row (DisplayOffset), voice columns do not, so the helpers here
// take voice columns and add the offset. It can only be read once the score is laid out.
class ScoreInput : public EditRun {
protected:
    void SetUp() override
    {
        EditRun::SetUp();
        ResetEditState();
        ResetEditToolState();
        // The key bindings and the decoration hotkeys are globals, so they are emptied both before
        // and after a test; a binding left from one test would otherwise let a key be consumed in
        // the next.
        EditHotKeys = {};
        hotkey_count = 0;
    }
    void TearDown() override
    {
        // The scope refers to the fixture's buffer, so it ends first, before the edit state is
        // reset and before the base class tears down what it owns.
        scope_.reset();
        ResetEditState();
        ResetEditToolState();
        EditHotKeys = {};
        hotkey_count = 0;
        EditRun::TearDown();
    }
    // The script laid out as screen editing shows it, the caret in row 0
    // before voice column `column` (display index when `display`).
    void lay_out(const std::string& script, int column, int tool = 1)
    {
        // Order matters here: the script is loaded, then drawn, and only then is the caret placed,
        // because rows and DisplayOffset come from the drawing. The recording device context
        // stands in for a screen, and one_line keeps the whole tune in row 0.
        load(script, LineBreaking::one_line);
        lorv::RecordingDeviceContext dc;
        draw_continuous(dc);
        ASSERT_GT(row_count(), 0);
        EditState.EditRow = 0;
        EditState.EditTool = tool;
        caret_at(column);
        // A test may call lay_out several times; emplace destroys the scope of the former call
        // before it constructs the new one, so the two do not overlap.
        scope_.emplace(&buffer);
    }
    // Edits outside edit_and_check write into the fixture's buffer.
    std::optional<ScriptEditBufferScope> scope_;
    // The score laid out again after an edit, as the view's redraw does
    // before the next key.
    void relayout()
    {
        lorv::RecordingDeviceContext dc;
        draw_continuous(dc);
    }
    // Sets the caret, its anchor and both selection ends to one index, which leaves an empty
    // selection. A test that needs a range or a chord head has to set it after this call.
    void caret_at(int column)
    {
        EditState.CaretIndex = EditState.CaretAnchor = column + DisplayOffset(0);
        EditState.SelStart = EditState.SelEnd = EditState.CaretIndex;
    }
    // Takes an inclusive column range, while SelEnd is one past the last symbol. With a display
    // offset of 3, columns 1 to 2 become SelStart 4 and SelEnd 6.
    void select_columns(int first, int last)
    {
        EditState.SelStart = first + DisplayOffset(0);
        EditState.SelEnd = last + 1 + DisplayOffset(0);
    }
    // Runs one edit through the harness and searches the whole resulting script, header included,
    // for the texts it must hold and must lack. Since these are substring searches, an expected
    // text has to differ from what the script held before, or a lacks entry has to prove the
    // change.
    void check(const std::string& script, int column, const std::function<bool()>& edit,
               const std::vector<std::string>& holds, const std::vector<std::string>& lacks, bool succeeds)
    {
        lay_out(script, column);
        // A failed ASSERT inside lay_out returns only from lay_out itself, so the caller has to
        // ask for it; going on would edit a score that has no rows.
        if (HasFatalFailure())
            return;
        const std::string edited =
            edit_and_check([&](CCrystalTextBuffer&) { return edit(); }, LineBreaking::one_line, succeeds);
        for (const std::string& text : holds)
            EXPECT_NE(edited.find(text), std::string::npos) << "missing " << text << " in\n" << edited;
        for (const std::string& text : lacks)
            EXPECT_EQ(edited.find(text), std::string::npos) << "still " << text << " in\n" << edited;
    }
};

// ---- The 23 editing keys ----------------------------------------------------------------

TEST_F(ScoreInput, EditKeysInsertOrChangeWhatTheyName)
{
    using namespace edit_key;
    // Inserting keys work at the caret, changing keys on the symbol before it, so column 1 with
    // sharp alters the c. Lengths count 192 for a whole note: c is 24, longer gives 48 (c2), a dot
    // gives 36 (c3/2). z/4 is 6 and halves to 3 (z1/8), where shortening ends; c8 is 192, where
    // lengthening ends. For "accidental removed" the missing ^ is the proof, as "cdef" is already
    // part of "^cdef".
    const struct {
        const char* name;
        std::string script;
        int column;   // caret before this voice column
        int key;
        std::vector<std::string> holds, lacks;
        bool succeeds;
    } cases[] = {
        {"do", staff, 0, note_do, {"C2 cdef"}, {}, true},
        {"re", staff, 0, 1, {"D2 cdef"}, {}, true},
        {"mi", staff, 0, 2, {"E2 cdef"}, {}, true},
        {"fa", staff, 0, 3, {"F2 cdef"}, {}, true},
        {"so", staff, 0, 4, {"G2 cdef"}, {}, true},
        {"la", staff, 0, 5, {"A2 cdef"}, {}, true},
        {"xi", staff, 2, note_xi, {"cd B2 ef"}, {}, true},
        {"rest", staff, 4, rest, {"cdef z2"}, {}, true},
        {"bar line", staff, 2, bar_line, {"cd |ef"}, {}, true},
        {"do in numbered notation", jianpu, 0, note_do, {"C2"}, {}, true},
        {"sharp", staff, 1, sharp, {"^cdef"}, {}, true},
        {"double sharp", staff, 1, double_sharp, {"^^cdef"}, {}, true},
        {"flat", staff, 1, flat, {"_cdef"}, {}, true},
        {"double flat", staff, 1, double_flat, {"__cdef"}, {}, true},
        {"natural", staff, 1, natural, {"=cdef"}, {}, true},
        {"accidental removed", tune("^cdef |\r\n"), 1, no_accidental, {"cdef"}, {"^"}, true},
        {"octave up", staff, 1, octave_up, {"c'def"}, {}, true},
        {"octave down", staff, 1, octave_down, {"Cdef"}, {}, true},
        {"step up", staff, 1, step_up, {"ddef"}, {}, true},
        {"step down", staff, 1, step_down, {"Bdef"}, {}, true},
        {"longer", staff, 1, longer, {"c2 def"}, {}, true},
        {"shorter", staff, 1, shorter, {"c/def"}, {}, true},
        {"one dot more", staff, 1, more_dots, {"c3/2def"}, {}, true},
        {"one dot less", tune("c3/2def |\r\n"), 1, fewer_dots, {"cdef"}, {"3/2"}, true},
        {"a chord's length", tune("[CE]def |\r\n"), 1, longer, {"[C2E2] def"}, {}, true},
        {"rest shorter", tune("z/4def |\r\n"), 1, shorter, {"z1/8def"}, {}, true},
        {"a whole note is not made longer", tune("c8 |\r\n"), 1, longer, {}, {}, false},
        {"a length of 3 is not made shorter", tune("z/8def |\r\n"), 1, shorter, {}, {}, false},
        {"a rest has no pitch", tune("zdef |\r\n"), 1, octave_up, {}, {}, false},
        {"a bar line has no length", tune("cd|ef |\r\n"), 3, longer, {}, {}, false},
        {"nothing before the first symbol", staff, 0, sharp, {}, {}, false},
        {"no dot to take away", staff, 1, fewer_dots, {}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one test body, so the engine is reset between them; SetUp runs only once
        // for the whole table.
        reset_engine_state();
        check(
            c.script, c.column, [&] { return ApplyEditKey(c.key); }, c.holds, c.lacks, c.succeeds);
        if (HasFatalFailure())
            return;
    }
}

TEST_F(ScoreInput, CaretInsideTheLineStartSymbolsEditsNothing)
{
    for (int key : {edit_key::note_do, edit_key::rest, edit_key::bar_line, edit_key::sharp}) {
        SCOPED_TRACE(key);
        reset_engine_state();
        lay_out(staff, 0);
        ASSERT_GT(DisplayOffset(0), 0) << "the row must begin with symbols of the layout";
        // The last index that still lies among the layout's own symbols: one less than the place
        // before voice column 0. Inserting keys and a changing key must both be refused there,
        // since no voice symbol belongs to that place.
        EditState.CaretIndex = DisplayOffset(0) - 1;
        edit_and_check([&](CCrystalTextBuffer&) { return ApplyEditKey(key); }, LineBreaking::one_line, false);
    }
    // Without a caret row nothing is read.
    EditState.EditRow = -1;
    // Row -1 stands for no caret. The score of the last loop pass is still loaded, so the refusal
    // has to come from the missing row and not from an empty score.
    EXPECT_FALSE(ApplyEditKey(edit_key::note_do));
}

TEST_F(ScoreInput, BoundKeysInsertTheirOwnNoteOnlyWithTheInsertTool)
{
    // Rebound keys: the action, not the key's code, decides the pitch.
    EditHotKeys[edit_key::note_do] = 0x51;   // Q
    // The slot of the table is the action and its value is the key code. The digit 1 is bound to
    // note_xi here, so it must give B2; taking the pitch from the digit would give a C.
    EditHotKeys[edit_key::note_xi] = 0x31;   // 1
    NullHost host;
    lay_out(staff, 0);
    const int off = DisplayOffset(0);
    EXPECT_TRUE(ScoreKeyDown({0x51}, host));
    // The next key reads the row as laid out, and the inserted note is not in it until the score
    // is drawn again. Without this the second note would be placed by a stale row.
    relayout();
    EXPECT_TRUE(ScoreKeyDown({0x31}, host));
    relayout();
    const std::string text = buffer.GetWholeText();
    EXPECT_NE(text.find("C2 B2 cdef"), std::string::npos) << text;
    // Each insertion moves the caret one symbol on, so two notes put it at column 2. The offset is
    // read anew and then compared with the old one, to show that the line start symbols did not
    // change in number.
    EXPECT_EQ(EditState.CaretIndex, 2 + DisplayOffset(0));
    EXPECT_EQ(DisplayOffset(0), off);
    // An unbound key is not consumed; a bound key with Ctrl is not matched.
    EXPECT_FALSE(ScoreKeyDown({0x52}, host));
    VirtualKey ctrl_q{0x51};
    ctrl_q.ctrl = true;
    EXPECT_FALSE(ScoreKeyDown(ctrl_q, host));
    // Other tools: the keys do nothing.
    EditState.EditTool = 0;
    EXPECT_FALSE(ScoreKeyDown({0x51}, host));
    EXPECT_EQ(buffer.GetWholeText(), text);
    // Tablature voices take no note keys.
    reset_engine_state();
    lay_out(tab, 0);
    const std::string tab_text = buffer.GetWholeText();
    EXPECT_FALSE(ScoreKeyDown({0x51}, host));
    EXPECT_EQ(buffer.GetWholeText(), tab_text);
}

TEST_F(ScoreInput, CaretKeys)
{
    NullHost host;
    lay_out(tune("cd|ef|g\r\n"), 0, 0);
    const int off = DisplayOffset(0);
    // The last place for the caret is before the final symbol of the row, so this is size minus
    // one and not size. Right and Tab both stop there.
    const int end = static_cast<int>(row_symbols(0).size()) - 1;
    // The voice columns are c0 d1 |2 e3 f4 |5 g6. Tab from column 0 passes the bar at 2 and lands
    // on 3; Shift+Tab from 4 lands on 2, before that same bar. With no earlier bar it goes to
    // index 0, in front of the line start symbols, not to column 0. The third value of a key is
    // its shift state.
    const struct {
        int from;   // display index
        VirtualKey key;
        int to;
    } cases[] = {
        {off, {vk::tab}, off + 3},   // just after the first bar line
        {off + 3, {vk::tab}, off + 6},
        {off + 6, {vk::tab}, end},                    // no bar line left: the staff end
        {off + 4, {vk::tab, false, true}, off + 2},   // before the bar line before the caret
        {off + 2, {vk::tab, false, true}, 0},
        {0, {vk::left}, 0},
        {off + 1, {vk::left}, off},
        {end, {vk::right}, end},
        {off, {vk::right}, off + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " key " << c.key.code << (c.key.shift ? " shift" : ""));
        // The caret and the anchor start together and the selection must end up at the new caret,
        // so a plain caret key leaves no range behind, even where the caret could not move.
        EditState.CaretIndex = EditState.CaretAnchor = c.from;
        EXPECT_TRUE(ScoreKeyDown(c.key, host));
        EXPECT_EQ(EditState.CaretIndex, c.to);
        EXPECT_EQ(EditState.SelStart, c.to);
        EXPECT_EQ(EditState.SelEnd, c.to);
    }
}

// A long note in numbered notation takes extra display symbols, its beat pieces, that are no
// symbols of the voice. The caret has to step over them, or an index between a note and its pieces
// would name no voice column.
TEST_F(ScoreInput, BeatPiecesAreNoCaretPlace)
{
    NullHost host;
    lay_out(tune("c4 d4 |\r\n", "V:1 style=jianpu\r\n"), 0, 0);
    const auto row = row_symbols(0);
    const int off = DisplayOffset(0);
    ASSERT_EQ(row[off + 1].beat_piece, 1) << "a half note shows as two beats";
    int d_at = off + 1;
    // Finds the second note by walking over the pieces instead of counting them, so the test does
    // not depend on how many symbols the layout gives a half note. The walk ends because d itself
    // is no piece.
    while (row[d_at].beat_piece)
        ++d_at;
    EXPECT_TRUE(ScoreKeyDown({vk::right}, host));
    EXPECT_EQ(EditState.CaretIndex, d_at);
    EXPECT_TRUE(ScoreKeyDown({vk::left}, host));
    EXPECT_EQ(EditState.CaretIndex, off);
    // A caret left before a piece by a new layout goes past the note.
    MoveCaretTo(off + 1);
    SkipBeatPieces();
    EXPECT_EQ(EditState.CaretIndex, d_at);
    EXPECT_EQ(EditState.SelStart, d_at);
}

TEST_F(ScoreInput, BackspaceAndDelete)
{
    NullHost host;
    // Backspace takes the symbol before the caret, Delete the one at it, and with a range both
    // remove the range and leave the caret at its start: columns 1 to 2 gone puts the caret at 1
    // although it stood at 0. A chosen head changes the meaning of Backspace: caret 1 with head 0
    // turns [CEG] at column 1 into [EG] and the caret stays.
    const struct {
        const char* name;
        std::string script;
        int caret;                 // voice column
        int head;                  // CaretHead
        int sel_first, sel_last;   // range selection of columns, -1 none
        VirtualKey key;
        const char* holds;
        int caret_after;   // voice column
    } cases[] = {
        {"backspace deletes the symbol before the caret", tune("cdef |\r\n"), 2, -1, -1, -1, {vk::back}, "cef", 1},
        {"backspace at the start deletes nothing", tune("cdef |\r\n"), 0, -1, -1, -1, {vk::back}, "cdef", 0},
        {"backspace with a head selected deletes that head",
         tune("c[CEG]ef |\r\n"),
         1,
         0,
         -1,
         -1,
         {vk::back},
         "c[EG]ef",
         1},
        {"delete at the caret", tune("cdef |\r\n"), 1, -1, -1, -1, {vk::del}, "cef", 1},
        {"delete of a range", tune("cdef |\r\n"), 0, -1, 1, 2, {vk::del}, "cf", 1},
        {"backspace of a range", tune("cdef |\r\n"), 0, -1, 0, 1, {vk::back}, "ef", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset_engine_state();
        lay_out(c.script, c.caret, 0);
        // Taken before the key, as the caret is compared by voice column afterwards and the row is
        // not laid out again in this test.
        const int off = DisplayOffset(0);
        EditState.CaretHead = c.head;
        if (c.sel_first >= 0)
            select_columns(c.sel_first, c.sel_last);
        const std::string before = buffer.GetWholeText();
        // The key counts as consumed even when there is nothing to delete, as in the case at the
        // start of the line.
        EXPECT_TRUE(ScoreKeyDown(c.key, host));
        const std::string after = buffer.GetWholeText();
        EXPECT_NE(after.find(c.holds), std::string::npos) << after;
        EXPECT_EQ(EditState.CaretIndex - off, c.caret_after);
        // Only a key that changed the text may have left an undo step. A range of several symbols
        // must come back with a single Undo, so its deletions have to form one step.
        if (after != before) {
            ASSERT_TRUE(buffer.Undo());
            EXPECT_EQ(buffer.GetWholeText(), before) << "one undo";
        }
    }
}

TEST_F(ScoreInput, NumericPadSetsTheJianpuPaletteAndInserts)
{
    NullHost host;
    lay_out(jianpu, 0);
    const int off = DisplayOffset(0);
    // The rows are one sequence, not separate cases: each starts from the palette the row before
    // left. Pad 3 picks mi (32783, two past do at 32781), * and / move the octave up and down, +
    // and - the length (32819 to 32818 doubles 24 to 48), and the decimal key switches the dot on
    // and off.
    const struct {
        int code;
        int jianpu_note, octave, jianpu_value, jianpu_dots;
    } steps[] = {
        {vk::numpad0 + 3, 32783, 32824, 32819, 0}, {vk::multiply, 32783, 32823, 32819, 0},
        {vk::multiply, 32783, 32822, 32819, 0},    {vk::multiply, 32783, 32822, 32819, 0},   // not above two up
        {vk::divide, 32783, 32823, 32819, 0},      {vk::add, 32783, 32823, 32818, 0},
        {vk::subtract, 32783, 32823, 32819, 0},    {vk::decimal, 32783, 32823, 32819, 32830},
        {vk::decimal, 32783, 32823, 32819, 0},     {vk::numpad0, 32788, 32823, 32819, 0},
        {vk::numpad0 + 7, 32787, 32823, 32819, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.code);
        EXPECT_TRUE(ScoreKeyDown({s.code}, host));
        EXPECT_EQ(EditToolState.jianpu_note, s.jianpu_note);
        EXPECT_EQ(EditToolState.octave, s.octave);
        EXPECT_EQ(EditToolState.jianpu_value, s.jianpu_value);
        EXPECT_EQ(EditToolState.jianpu_dots, s.jianpu_dots);
    }
    // Enter of the pad inserts si an octave up (b), an eighth; pad 8 a single bar line.
    VirtualKey pad_enter{vk::enter};
    // Only the extended flag tells the Enter of the pad from the main one, both having the same
    // key code. This one inserts the note the steps above left chosen.
    pad_enter.extended = true;
    EXPECT_TRUE(ScoreKeyDown(pad_enter, host));
    relayout();
    EXPECT_TRUE(ScoreKeyDown({vk::numpad0 + 8}, host));
    relayout();
    const std::string text = buffer.GetWholeText();
    EXPECT_NE(text.find("b |cdef"), std::string::npos) << text;
    EXPECT_EQ(EditState.CaretIndex, off + 2);
    EXPECT_EQ(EditToolState.bar_type, 0) << "the bar type is restored";
}

// ---- Palette insertion and modification ------------------------------------------------------

struct PaletteCase {
    const char* name;
    std::string script;
    int column;
    bool modify;
    float y;
    // Fills in the tool state as clicks on the palettes would. It runs on a freshly reset state,
    // so a case has to name only the choices that differ from the defaults.
    std::function<void(EditToolStateRecord&)> choose;
    std::vector<std::string> holds, lacks;
    // Most rows describe an edit that works, so only the refused ones spell this out.
    bool succeeds = true;
};

TEST_F(ScoreInput, PaletteChoicesInsertAndModifyWhatTheyName)
{
    // Palette ids up to 32797 are notes and the ones after it rests, each group running from whole
    // to shortest: 32792 is a quarter (48, written E2), 32801 an eighth rest. The symbol kind must
    // be set to match the id, as the insertion tells notes, rests and bars apart by it.
    auto note = [](int value, int dots = 0) {
        return [value, dots](EditToolStateRecord& t) {
            t.note_value = value;
            t.symbol_kind = value <= 32797 ? tool_kind_note : tool_kind_rest;
            t.staff_dots = dots;
        };
    };
    // The option is the ending bracket, 0 for none: type 32764 with option 32762 writes a single
    // bar with a first ending, |1.
    auto bar = [](int type, int option = 0) {
        return [type, option](EditToolStateRecord& t) {
            t.bar_type = type;
            t.bar_option = option;
            t.symbol_kind = tool_kind_bar;
        };
    };
    auto grace = [](EditToolStateRecord& t) {
        t.grace_tool = 32809;
        t.symbol_kind = tool_kind_decoration;
    };
    // Numbered notation has its own note, octave, length and dot fields. A rest is just another
    // note id (32788), which is why no symbol kind is set here.
    auto jianpu_note = [](int n, int octave, int value, int dots = 0) {
        return [=](EditToolStateRecord& t) {
            t.jianpu_note = n;
            t.octave = octave;
            t.jianpu_value = value;
            t.jianpu_dots = dots;
        };
    };
    // y: a staff click's height in user units, 3 per step from the bottom line (E).
    const std::vector<PaletteCase> cases = {
        {"quarter note on the bottom line", staff, 0, false, 0, note(32792), {"E2 cdef"}, {}},
        {"eighth note on the top line", staff, 2, false, 24, note(32793), {"cd f ef"}, {}},
        {"whole note", staff, 0, false, 3, note(32790), {"F8 cdef"}, {}},
        {"dotted eighth", staff, 0, false, 0, note(32793, 32827), {"E3/2 cdef"}, {}},
        {"a dot on a half note is not inserted", staff, 0, false, 0, note(32791, 32827), {"E4 cdef"}, {"E6"}},
        {"sharp from the palette",
         staff,
         0,
         false,
         0,
         [](EditToolStateRecord& t) {
             t.note_value = 32792;
             t.symbol_kind = tool_kind_note;
             t.accidental = 32810;
         },
         // clang-format off
         {"^E2 cdef"}, {}},
        {"eighth rest", staff, 1, false, 0, note(32801), {"cz def"}, {}},
        {"dotted half rest", staff, 1, false, 0, note(32799, 32827), {"cz6 def"}, {}},
        {"single bar", staff, 2, false, 0, bar(32764), {"cd |ef"}, {}},
        {"double bar", staff, 2, false, 0, bar(32765), {"cd ||ef"}, {}},
        {"start repeat", staff, 2, false, 0, bar(32766), {"cd |:ef"}, {}},
        {"end repeat", staff, 2, false, 0, bar(32767), {"cd :|ef"}, {}},
        {"double repeat", staff, 2, false, 0, bar(32768), {"cd ::ef"}, {}},
        {"thick-thin", staff, 2, false, 0, bar(32769), {"cd [|ef"}, {}},
        {"thin-thick", staff, 2, false, 0, bar(32770), {"cd |]ef"}, {}},
        {"first ending", staff, 2, false, 0, bar(32764, 32762), {"cd |1ef"}, {}},
        {"grace note on a note", staff, 1, false, 6, grace, {"c{G}def"}, {}},
        {"grace note on a rest", tune("czef |\r\n"), 1, false, 6, grace, {}, {}, false},
        {"jianpu do an octave up", jianpu, 0, false, 0, jianpu_note(32781, 32823, 32818), {"c2 cdef"}, {}},
        {"jianpu dotted eighth so", jianpu, 0, false, 0, jianpu_note(32785, 32824, 32819, 32830), {"G3/2 cdef"}, {}},
        {"jianpu three-quarter la", jianpu, 0, false, 0, jianpu_note(32786, 32824, 32816), {"A6 cdef"}, {}},
        {"jianpu rest", jianpu, 0, false, 0, jianpu_note(32788, 32824, 32819), {"z cdef"}, {}},
        // clang-format on
        {"jianpu grace with the rest chosen",
         jianpu,
         1,
         false,
         0,
         [](EditToolStateRecord& t) {
             t.jianpu_note = 32788;
             t.grace_tool = 32833;
         },
         // clang-format off
         {}, {}, false},
        {"modify a rest into a dotted half note", tune("cz2ef |\r\n"), 1, true, 0, note(32791, 32827), {"c E6 ef"}, {"z"}},
        {"modify a note into a rest", staff, 1, true, 0, note(32801), {"cz ef"}, {}},
        {"modify a note adds a chord head", staff, 0, true, 0, note(32792), {"[cE]def"}, {}},
        // clang-format on
        {"modify at an existing head sets its accidental",
         staff,
         0,
         true,
         15,
         [](EditToolStateRecord& t) {
             // y 15 is five steps above the bottom line E, which is c, the head the note already
             // has. So no head is added and only the accidental changes. The same tool at y 0
             // finds no head there and makes [cE].
             t.note_value = 32792;
             t.symbol_kind = tool_kind_note;
             t.accidental = 32812;
         },
         // clang-format off
         {"_cdef"}, {}},
        {"modify a bar's type", tune("cd|ef |\r\n"), 2, true, 0, bar(32767), {"cd:|ef"}, {}},
        {"modify a note with a bar type", staff, 0, true, 0, bar(32767), {}, {}, false},
        {"modify leaves one grace note", tune("{gab}cdef |\r\n"), 0, true, 3, grace, {"{F}cdef"}, {"gab"}},
        {"modify a key signature", tune("c [K:G] def |\r\n"), 1, true, 0, note(32792), {}, {}, false},
        // clang-format on
        {"insert in tablature",
         tab,
         0,
         false,
         0,
         [](EditToolStateRecord& t) {
             // A tablature insertion takes its length from the staff palette: 32792 is a quarter,
             // which is written as *2 against the eighth unit. The fret palette supplies the 3.
             t.note_value = 32792;
             t.fret = 32844;
         },
         {"f3*2 a3 b2"},
         {}},
    };
    for (const PaletteCase& c : cases) {
        SCOPED_TRACE(c.name);
        reset_engine_state();
        // Unlike the engine, the tool state survives reset_engine_state for all this table can
        // know, and a dot or accidental left by the row before would change what is inserted. The
        // choice has to come after this reset.
        ResetEditToolState();
        c.choose(EditToolState);
        // Inserting works at the caret and modifying on the symbol right after it, so column 1 of
        // "cz2ef" names the rest; the edit keys take the symbol before. A dot depends on the path
        // as well: on a half note it is left out when inserting (E4) but kept when modifying a
        // rest (E6). Only a result of 1 counts as an edit.
        check(
            c.script, c.column, [&] { return (c.modify ? ModifyAtCaret(0, c.y) : InsertAtCaret(0, c.y)) == 1; },
            c.holds, c.lacks, c.succeeds);
        if (HasFatalFailure())
            return;
    }
}

TEST_F(ScoreInput, PaletteValues)
{
    // Checks the ends of each id range and the ids just outside or beside them. Lengths halve in
    // whole numbers, so the shortest note is 3 / 2 = 1, and the jianpu range holds an extra entry
    // of 144, a three-quarter length, between 192 and the shorter ones. An id outside its range,
    // such as bar 32771 or ending 0, gives 0.
    const struct {
        int (*fn)(int);
        int id, value;
        // clang-format off
    } cases[] = {
        {palette_bar_kind, 32764, 1},       {palette_bar_kind, 32770, 7},      {palette_bar_kind, 32771, 0},
        {palette_ending, 32762, 1},         {palette_ending, 32763, 2},        {palette_ending, 0, 0},
        {palette_note_length, 32790, 192},  {palette_note_length, 32796, 3},   {palette_note_length, 32797, 1},
        {palette_note_length, 32798, 192},  {palette_note_length, 32805, 1},   {palette_jianpu_length, 32815, 192},
        {palette_jianpu_length, 32816, 144}, {palette_jianpu_length, 32818, 48}, {palette_jianpu_length, 32819, 24},
        {palette_jianpu_length, 32821, 6},  {palette_accidental, 32810, 1},    {palette_accidental, 32814, 5},
        {palette_fret_code, 32840, 217},    {palette_fret_code, 32841, 97},    {palette_fret_code, 32865, 121},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.fn(c.id), c.value);
    }
    // One dot makes 96 into 96 + 48 = 144. Three dots on 6 give 6 * 15 / 8 = 11 when rounded down
    // once at the end; halving step by step in whole numbers would give 6 + 3 + 1 = 10. Two dots
    // on 48 give 48 + 24 + 12 = 84.
    EXPECT_EQ(apply_palette_dots(96, 32827), 144);
    EXPECT_EQ(apply_palette_dots(6, 32829), 11);
    EXPECT_EQ(apply_palette_dots(48, 32831), 84);
    // Pitches count scale steps, seven to the octave, with middle do at 16. Si two octaves up is
    // 16 + 6 + 14 = 36, and do two octaves down is 16 - 14 = 2.
    EXPECT_EQ(palette_jianpu_pitch(32781, 32824), 16);
    EXPECT_EQ(palette_jianpu_pitch(32787, 32822), 36);
    EXPECT_EQ(palette_jianpu_pitch(32781, 32826), 2);
    const int offsets[] = {0, 0, 0, -6, -6, -6, -3, 3, 9, -9, -15};
    for (int clef = 0; clef <= 10; ++clef)
        EXPECT_EQ(clef_offset_for(clef), offsets[clef]) << clef;
}

TEST_F(ScoreInput, GraceNotesStopWhereAScriptKeepsThem)
{
    // Builds a group that is exactly full, so the insertion below is the first one over the limit.
    // It must be refused as a whole and leave the script as it was.
    std::string many = "{";
    for (int i = 0; i < max_grace_notes; ++i)
        many += "g";
    lay_out(tune(many + "}cdef |\r\n"), 0);
    EditToolState.grace_tool = 32809;
    edit_and_check([](CCrystalTextBuffer&) { return InsertAtCaret(0, 0) == 1; }, LineBreaking::one_line, false);
}

// ---- Commands ---------------------------------------------------------------------------------

TEST_F(ScoreInput, CommandsOnTheCaretSymbolAndTheSelection)
{
    // Returns a function instead of selecting at once: the table is built before any score is laid
    // out, and DisplayOffset means nothing until then. The range is inclusive, as in
    // select_columns.
    auto at_selection = [](int first, int last) {
        return [=] {
            EditState.SelStart = first + DisplayOffset(0);
            EditState.SelEnd = last + 1 + DisplayOffset(0);
        };
    };
    // An empty select leaves the caret alone, and the command then works on the symbol at the
    // caret. Hairpins hold to the first and last note of the range: z and the bar at the ends of
    // "zcde|" stay outside the marks, and "zc|" has only one note, so it is refused. An octave is
    // seven steps, and c becomes c' while grace notes keep their pitch.
    const struct {
        const char* name;
        std::string script;
        int caret;
        std::function<void()> select;
        std::function<bool()> command;
        std::vector<std::string> holds, lacks;
        bool succeeds;
    } cases[] = {
        {"crescendo", staff, 0, at_selection(0, 3), [] { return AddHairpin(1) == 1; }, {"(<cdef<)"}, {}, true},
        {"diminuendo from the first to the last note",
         tune("zcde|f |\r\n"),
         0,
         at_selection(0, 4),
         [] { return AddHairpin(2) == 1; },
         {"z(>cde>) |f"},
         {},
         true},
        {"a single note gets no hairpin",
         tune("zc|d |\r\n"),
         0,
         at_selection(0, 2),
         [] { return AddHairpin(1) == 1; },
         {},
         {},
         false},
        {"hairpin removed",
         tune("(<cde<)f |\r\n"),
         0,
         at_selection(0, 2),
         [] { return RemoveHairpin() == 1; },
         {"cdef"},
         {"<"},
         true},
        // clang-format off
        {"octave up", tune("c[CE]z|f |\r\n"), 0, at_selection(0, 3), [] { return ShiftSelectionOctave(7) == 1; },
         {"c'[ec] z |f"}, {}, true},
        // clang-format on
        {"octave down keeps graces",
         tune("{g}cd |\r\n"),
         0,
         at_selection(0, 0),
         [] { return ShiftSelectionOctave(-7) == 1; },
         {"{g}Cd"},
         {},
         true},
        // clang-format off
        {"a decoration first", tune(".cdef |\r\n"), 0, at_selection(0, 0), [] { return ApplyDecorationChoice(9) == 1; },
         {"!TRILL!!STACC!c"}, {}, true},
        {"coda", staff, 0, at_selection(0, 0), [] { return ApplyDecorationChoice(15) == 1; }, {"!CODA!c"}, {}, true},
        // clang-format on
        {"the delete choice takes the last",
         tune("!TRILL!.cdef |\r\n"),
         0,
         at_selection(0, 0),
         [] { return ApplyDecorationChoice(1) == 1; },
         {"!TRILL!cdef"},
         {"!STACC!"},
         true},
        // clang-format off
        {"no choice inserts nothing", staff, 0, at_selection(0, 0), [] { return ApplyDecorationChoice(0) == 1; }, {}, {}, false},
        {"an unknown code inserts nothing", staff, 0, at_selection(0, 0), [] { return ApplyDecorationChoice(300) == 1; }, {}, {}, false},
        // clang-format on
        {"one decoration removed",
         tune("!TRILL!.cdef |\r\n"),
         0,
         at_selection(0, 0),
         [] { return RemoveOneDecoration() == 1; },
         {"!TRILL!cdef"},
         {},
         true},
        // clang-format off
        {"all decorations removed", tune("!TRILL!.cdef |\r\n"), 0, {}, [] { return RemoveAllDecorations() == 1; },
         {"cdef"}, {"!"}, true},
        {"no decoration to remove", staff, 0, at_selection(0, 0), [] { return RemoveOneDecoration() == 1; }, {}, {}, false},
        // clang-format on
        {"a text decoration",
         staff,
         0,
         at_selection(0, 0),
         [] {
             // A text decoration is written as one mark between exclamation marks: placement,
             // offset, font, size, three y/n style flags and then the text. Only bold is set,
             // hence $in$by$un followed by p, and only the vertical offset appears because the
             // other one is not set.
             TextDecoration d;
             d.text = "p";
             d.font = "Arial";
             d.size = 12;
             d.position = 2;
             d.y_offset = -3;
             d.bold = 1;
             return ApplyTextDecoration(d) == 1;
         },
         {"!@dd@y'-3'$f'Arial'$s'12'$in$by$unp!c"},
         {},
         true},
        {"a chord name",
         staff,
         1,
         {},
         [] { return ApplyChordToCaret("Am7", false, nullptr) == 1; },
         {"c\"Am7\"def"},
         {},
         true},
        {"a chord diagram new to the score in tablature",
         tab,
         0,
         {},
         [] {
             // The shape is initialised before the name and two of its frets are set, so the other
             // strings hold the initial values. As the score does not know this chord, the edit
             // must write a %%gchord line for it too. The name stands without the star that marks
             // a chord shown as plain text in tablature.
             ChordShape shape;
             InitChordShape(shape);
             SetChordName(shape, "Xm");
             shape.frets[0] = 0;
             shape.frets[1] = 2;
             return ApplyChordToCaret("Xm", true, &shape) == 1;
         },
         {"%%gchord Xm", "\"Xm\"a3"},
         {"*Xm"},
         true},
        {"a chord name as text in tablature",
         tab,
         0,
         {},
         [] { return ApplyChordToCaret("Am", false, nullptr) == 1; },
         {"\"*Am\"a3"},
         {"gchord"},
         true},
        {"no chord chosen leaves the chord text the note has",
         tune("\"G\"c def |\r\n"),
         0,
         {},
         [] { return ApplyChordToCaret("", true, nullptr) == 1; },
         {"\"G\"c def"},
         {},
         false},
        {"a new chord name replaces the old one, the blank before it kept",
         tune("c \"G\"d ef |\r\n"),
         1,
         {},
         [] { return ApplyChordToCaret("Am", false, nullptr) == 1; },
         {"c \"Am\"d ef"},
         {"\"G\""},
         true},
        {"a chord name cut to 40 bytes",
         staff,
         0,
         {},
         [] { return ApplyChordToCaret(std::string(50, 'G'), false, nullptr) == 1; },
         {"\"" + std::string(40, 'G') + "\"c"},
         {std::string(41, 'G')},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset_engine_state();
        lay_out(c.script, c.caret, 0);
        // Calling an empty std::function throws, so the rows without a selection are skipped here.
        // The selection must follow lay_out, which collapses it to the caret.
        if (c.select)
            c.select();
        const std::string edited =
            edit_and_check([&](CCrystalTextBuffer&) { return c.command(); }, LineBreaking::one_line, c.succeeds);
        for (const std::string& text : c.holds)
            EXPECT_NE(edited.find(text), std::string::npos) << "missing " << text << " in\n" << edited;
        for (const std::string& text : c.lacks)
            EXPECT_EQ(edited.find(text), std::string::npos) << "still " << text << " in\n" << edited;
        if (HasFatalFailure())
            return;
    }
}

TEST_F(ScoreInput, DecorationsStopWhereAScriptKeepsThem)
{
    // One dot in front of a note is one decoration, so this gives the note as many as it can hold.
    // The count is checked before the edit, since a refusal for another reason would prove nothing
    // about the limit.
    std::string ten;
    for (int i = 0; i < max_decorations; ++i)
        ten += ".";
    lay_out(tune(ten + "cdef |\r\n"), 0, 0);
    EXPECT_EQ(voice_symbols[0][0].decorations.count, max_decorations);
    EditState.SelStart = DisplayOffset(0);
    EditState.SelEnd = EditState.SelStart + 1;
    edit_and_check([](CCrystalTextBuffer&) { return ApplyDecorationChoice(4) == 1; }, LineBreaking::one_line, false);
}

TEST_F(ScoreInput, DecorationHotkeys)
{
    // Every engine run reads the table from the program's folder again.
    auto bind = [] {
        // A key without modifiers is stored with an empty part before the plus sign, hence the
        // leading blank. A row either names a decoration or, with that name empty, describes a
        // text decoration: the 2 and the 10 of the second row come out as @x'2' and $s'10'.
        hotkey_table[0] = {" + Q", "!CODA!", "", 0, 0, 0, 0, 0, 0, 0};
        hotkey_table[1] = {"Shift + Q", "", "Arial", 2, 0, 10, 1, 0, 1, 0};
        hotkey_table[2] = {"Ctrl + Q", "!NOSUCH!", "", 0, 0, 0, 0, 0, 0, 0};
        hotkey_count = 3;
    };
    bind();
    EXPECT_EQ(HotkeyLookup(0x51, false, false, false), &hotkey_table[0]);
    EXPECT_EQ(HotkeyLookup(0x51, true, false, false), &hotkey_table[1]);
    EXPECT_EQ(HotkeyLookup(0x51, false, false, true), nullptr);
    const struct {
        VirtualKey key;
        int tool;
        const char* holds;
        bool changes;
    } cases[] = {
        {{0x51}, 0, "!CODA!c", true},
        {{0x51, false, true}, 0, "!@dr@x'2'$f'Arial'$s'10'$in$by$un!c", true},
        {{0x51, false, false, true}, 0, "cdef", false},   // an unknown name: consumed, nothing
        {{0x51}, 4, "cdef", false},                       // the lyrics tool looks no hotkey up
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key.code << c.key.shift << c.key.ctrl << " tool " << c.tool);
        reset_engine_state();
        lay_out(staff, 0, c.tool);
        // Has to come after lay_out, whose engine run replaces the table, and before the key is
        // sent.
        bind();
        // A hotkey decorates the selected symbols, so the first note is selected by hand.
        EditState.SelStart = DisplayOffset(0);
        EditState.SelEnd = EditState.SelStart + 1;
        NullHost host;
        const std::string before = buffer.GetWholeText();
        // A bound hotkey is consumed even if its decoration is unknown and the script stays the
        // same. With tool 4 the key is not consumed, which leaves it free for typing.
        const bool consumed = ScoreKeyDown(c.key, host);
        EXPECT_EQ(consumed, c.tool != 4);
        const std::string after = buffer.GetWholeText();
        EXPECT_NE(after.find(c.holds), std::string::npos) << after;
        EXPECT_EQ(after != before, c.changes);
    }
    // The arguments after the key code are shift, ctrl and alt, but the text lists them as Ctrl,
    // Alt, Shift. Modifiers are joined by a plain plus sign and the key follows after one with
    // blanks, the same form the table above is matched by.
    EXPECT_EQ(HotkeyDisplayName(0x41, false, true, false), "Ctrl + A");
    EXPECT_EQ(HotkeyDisplayName(0x41, true, true, true), "Ctrl+Alt+Shift + A");
    EXPECT_EQ(HotkeyDisplayName(0x41, true, false, true), "Alt+Shift + A");
}

TEST_F(ScoreInput, HotkeyTextsNameUserDecorationsAsScriptsWriteThem)
{
    // The shipped "default.acc" binds "!breath!"; the record keeps "breath".
    const int saved_count = user_decoration_count;
    // The table of user decorations is global, so the name is copied before it is overwritten. The
    // checks below are EXPECT and not ASSERT, so a failing one still reaches the lines that put
    // the old values back.
    const std::string saved_name = user_decorations[0].name;
    user_decorations[0].name = "breath";
    user_decoration_count = std::max(1, user_decoration_count);
    // User decorations are numbered after the built-in ones: CODA is 15, so the first entry of the
    // table is 16. The name is found with or without its exclamation marks, and 0 means no
    // decoration, also for an empty name between the marks.
    EXPECT_EQ(decoration_code_of("!breath!"), 16);
    EXPECT_EQ(decoration_code_of("breath"), 16);
    EXPECT_EQ(decoration_code_of("!CODA!"), 15);
    EXPECT_EQ(decoration_code_of("!nosuch!"), 0);
    EXPECT_EQ(decoration_code_of("!!"), 0);
    user_decorations[0].name = saved_name;
    user_decoration_count = saved_count;
}

TEST_F(ScoreInput, ShowAsJianpuAndBackConvertsByTheKey)
{
    const std::string d_major = tune("^F D =F f e' |\r\n", "V:1\r\n", "D");
    lay_out(d_major, 0, 0);
    ScriptEditBufferScope scope(&buffer);
    // Kept as plain numbers because the switch changes the symbols themselves. The columns are ^F,
    // D, =F, f and e'.
    const std::vector<int> pitches = {voice_symbols[0][0].heads[0].pitch, voice_symbols[0][1].heads[0].pitch};
    ASSERT_EQ(ShowCaretVoiceAs(STYLE_JIANPU), 1);
    const std::string shown = buffer.GetWholeText();
    EXPECT_NE(shown.find("V:1 style=jianpu"), std::string::npos) << shown;
    EXPECT_EQ(voice_table[0].style, STYLE_JIANPU);
    // D is do: one step down; F with its sharp written gets a natural, F without keeps none.
    EXPECT_EQ(voice_symbols[0][0].heads[0].pitch, pitches[0] - 1);
    EXPECT_EQ(voice_symbols[0][0].heads[0].accidental, ACC_NATURAL);
    // The second symbol is D, so in pitch steps 17 becomes 16, which is do.
    EXPECT_EQ(voice_symbols[0][1].heads[0].pitch, pitches[1] - 1);
    EXPECT_EQ(voice_symbols[0][3].heads[0].accidental, ACC_NONE);
    // Back to staff (laid out as the view does after the restart): the text
    // as it was, but for the style written.
    relayout();
    // The written sharp became a natural and has to become a sharp again, while the f without a
    // sign must stay without one. Comparing the text of the bar shows that no sign is lost or
    // added on the way round.
    ASSERT_EQ(ShowCaretVoiceAs(STYLE_STAFF), 1);
    const std::string back = buffer.GetWholeText();
    EXPECT_NE(back.find("V:1 style=staff"), std::string::npos) << back;
    EXPECT_NE(back.find("^F D =F f e' |"), std::string::npos) << back;
    // Undo twice gives the script byte for byte.
    ASSERT_EQ(ScoreUndo(), 1);
    ASSERT_EQ(ScoreUndo(), 1);
    EXPECT_EQ(buffer.GetWholeText(), d_major);
    EXPECT_EQ(voice_table[0].style, STYLE_STAFF);
}

TEST_F(ScoreInput, StyleSwitchRefusedWhereItCannotBeKept)
{
    // In D a conversion would lower pitches by one step, so the first case would show a switch
    // that changed the notes and only then found no V: line to write the style to. That is why the
    // pitch is compared as well as the text.
    const struct {
        const char* name;
        std::string script;
        int style;
    } cases[] = {
        {"no V: line", tune("cdef |\r\n", "", "D"), STYLE_JIANPU},
        {"a tablature voice", tab, STYLE_STAFF},
        {"not a style to show", staff, STYLE_TAB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset_engine_state();
        lay_out(c.script, 0, 0);
        ScriptEditBufferScope scope(&buffer);
        const std::string before = buffer.GetWholeText();
        const int pitch = voice_symbols[0][0].heads[0].pitch;
        EXPECT_EQ(ShowCaretVoiceAs(c.style), 0);
        EXPECT_EQ(buffer.GetWholeText(), before);
        EXPECT_EQ(voice_symbols[0][0].heads[0].pitch, pitch);
    }
}

TEST_F(ScoreInput, KeyAccidentalMaps)
{
    // Sharp keys to jianpu and back.
    const int to_jianpu_sharp[] = {0, 2, 3, 5, 1, 0};
    const int to_staff_sharp[] = {0, 4, 1, 2, 0, 3};
    for (int a = 0; a <= 5; ++a) {
        SCOPED_TRACE(a);
        EXPECT_EQ(convert_key_accidental(a, 2, true), to_jianpu_sharp[a]);
        EXPECT_EQ(convert_key_accidental(a, 2, false), to_staff_sharp[a]);
        // In a flat key the altered notes are lowered, so both directions trade places: to jianpu
        // a flat becomes a natural, which is the table that leads from jianpu to staff in a sharp
        // key.
        EXPECT_EQ(convert_key_accidental(a, -3, true), to_staff_sharp[a]);
        EXPECT_EQ(convert_key_accidental(a, -3, false), to_jianpu_sharp[a]);
    }
    // A double flat on a key-altered note becomes a flat in jianpu.
    EXPECT_EQ(convert_key_accidental(ACC_DOUBLE_FLAT, -1, true), ACC_FLAT);
    // Steps from C up to the tonic, Cb .. C#: the tonic becomes do.
    const int shifts[] = {-1, 4, 1, 5, 2, -1, 3, 0, 4, 1, 5, 2, -1, 3, 1};
    // The array starts at seven flats, so two sharps read index 9 and give 1, the step from C to
    // D. Five steps up is the most; a tonic on B flat is reached by one step down (-1) instead of
    // six up.
    for (int c = -7; c <= 7; ++c)
        EXPECT_EQ(key_tonic_shift(c), shifts[c + 7]) << c;
    EXPECT_EQ(key_tonic_shift(9), 0);
    // F# and C# in D major; Bb alone in F major.
    EXPECT_TRUE(key_alters_letter(2, 19));
    EXPECT_TRUE(key_alters_letter(2, 16));
    EXPECT_FALSE(key_alters_letter(2, 17));
    EXPECT_TRUE(key_alters_letter(-1, 22));
    EXPECT_FALSE(key_alters_letter(-1, 19));
}

TEST_F(ScoreInput, UndoAndRedoRestartTheEngine)
{
    lay_out(staff, 1, 1);
    ScriptEditBufferScope scope(&buffer);
    const std::string before = buffer.GetWholeText();
    EXPECT_EQ(ScoreUndo(), 0) << "nothing to undo";
    ASSERT_TRUE(ApplyEditKey(edit_key::bar_line));
    const std::string edited = buffer.GetWholeText();
    // Counts the inserted bar line, so after the undo one symbol less is expected. Comparing the
    // engine's count along with the text shows that the symbols are rebuilt from the restored
    // script, not just the buffer turned back.
    const int count = voice_table[0].symbol_count;
    const int caret = EditState.CaretIndex;
    ASSERT_EQ(ScoreUndo(), 1);
    EXPECT_EQ(buffer.GetWholeText(), before);
    EXPECT_EQ(voice_table[0].symbol_count, count - 1);
    EXPECT_EQ(EditState.CaretIndex, caret) << "the caret stays where it was";
    EXPECT_EQ(EditState.EditRow, 0);
    ASSERT_EQ(ScoreRedo(), 1);
    EXPECT_EQ(buffer.GetWholeText(), edited);
    EXPECT_EQ(voice_table[0].symbol_count, count);
    EXPECT_EQ(ScoreRedo(), 0) << "nothing to redo";
}

TEST_F(ScoreInput, AutoScrollStaysInsideTheRow)
{
    lay_out(tune("cdef gabc | cdef gabc | cdef gabc |\r\n"), 4, 0);
    const auto row = row_symbols(0);
    const int n = static_cast<int>(row.size());
    NullHost host;
    // The anchor is the fixed end of the range that scrolling extends: SelStart stays on it while
    // the caret, and SelEnd with it, moves on by one symbol for each call.
    EditState.CaretAnchor = EditState.CaretIndex;
    const int start = EditState.CaretIndex;
    ScoreAutoScroll(0, host);
    EXPECT_EQ(host.offset, 0);
    ScoreAutoScroll(1, host);
    // One step scrolls by the distance between the caret's symbol and the next one, so the caret
    // keeps its place in the window while the music moves under it.
    EXPECT_FLOAT_EQ(host.offset, row[start + 1].x - row[start].x);
    EXPECT_EQ(EditState.CaretIndex, start + 1);
    EXPECT_EQ(EditState.SelStart, start);
    EXPECT_EQ(EditState.SelEnd, start + 1);
    // More steps than the row has symbols, so the limit at the right end is surely reached. The
    // steps back, twice the length of the row, must in the same way end at exactly 0 and not below
    // it.
    for (int i = 0; i < n + 5; ++i)
        ScoreAutoScroll(1, host);
    EXPECT_LE(host.offset, row[n - 1].x - 70.875f);
    for (int i = 0; i < 2 * n; ++i)
        ScoreAutoScroll(-1, host);
    EXPECT_EQ(host.offset, 0);
}

TEST_F(ScoreInput, LyricsToolOffASyllableLeavesNoCaret)
{
    lay_out(tune("cdef |\r\nw: a b c d\r\n"), 1, 4);
    NullHost host;
    // The x is that of the second note, but a y of -1000 is far from any syllable. The click
    // therefore ends the caret that lay_out had set, and no drag may begin, yet the palettes of
    // the voice are still shown.
    ScoreLButtonDown(0, row_symbols(0)[DisplayOffset(0) + 1].x, -1000, false, host);
    EXPECT_EQ(EditState.CaretInputKind, 0);
    EXPECT_EQ(EditState.CaretIndex, -1);
    EXPECT_EQ(EditState.CaretLyricLine, -1);
    EXPECT_EQ(host.palettes, STYLE_STAFF) << "the frame shows the voice's palettes";
    EXPECT_FALSE(host.dragging);
}

TEST_F(ScoreInput, RightButtonMenuEntriesFollowTheCaretVoice)
{
    // Entries: show as jianpu, show as staff, octave up, octave down, add a lyric line.
    const int commands[] = {32942, 32943, 33135, 33136, 33107};
    // An entry for a style is off when the voice already has that style, and both are off for
    // tablature. The octave entries need a range as well. Adding a lyric line needs only a caret
    // row in a voice that is not tablature.
    const struct {
        const char* name;
        std::string script;
        bool caret_row, range;
        bool enabled[5];
    } cases[] = {
        {"no caret row", staff, false, false, {false, false, false, false, false}},
        {"staff voice", staff, true, false, {true, false, false, false, true}},
        {"staff voice with a range", staff, true, true, {true, false, true, true, true}},
        {"jianpu voice with a range", jianpu, true, true, {false, true, true, true, true}},
        {"tablature voice with a range", tab, true, true, {false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset_engine_state();
        lay_out(c.script, 0, 0);
        if (c.range)
            select_columns(0, 1);
        if (!c.caret_row)
            EditState.EditRow = -1;
        for (int i = 0; i < 5; ++i) {
            // Starts from the opposite of the expected value, so an update that answers true
            // without setting the flag fails.
            bool enabled = !c.enabled[i], checked = true;
            EXPECT_TRUE(ScoreCommandUpdate(commands[i], enabled, checked)) << commands[i];
            EXPECT_EQ(enabled, c.enabled[i]) << commands[i];
        }
    }
    std::vector<std::string> texts;
    for (const ContextMenuItem& item : score_context_menu_items())
        texts.push_back(item.text);
    EXPECT_EQ(texts,
              (std::vector<std::string>{"剪切", "复制", "粘贴", "显示简谱", "显示五线谱", "升高八度", "降低八度",
                                        "添加一行歌词"}));
}

TEST_F(ScoreInput, TextEntryInsertsMusicOrSyllables)
{
    lay_out(staff, 2, 1);
    const int off = DisplayOffset(0);
    // The result is the number of symbols entered: g/, a/ and B make 3, and the caret moves from
    // column 2 to 5. However many symbols there are, the entry has to be one undo step.
    EXPECT_EQ(ApplyTextEntry("g/a/ B"), 3);
    EXPECT_NE(buffer.GetWholeText().find("cd g/a/ Bef"), std::string::npos) << buffer.GetWholeText();
    EXPECT_EQ(EditState.CaretIndex, off + 5);
    ASSERT_TRUE(buffer.Undo());
    EXPECT_EQ(buffer.GetWholeText(), staff) << "one undo step";
    // On a syllable with the lyrics tool: syllables before the caret note's.
    reset_engine_state();
    const std::string sung = tune("cdef |\r\nw: a b c d\r\n");
    lay_out(sung, 1, 4);
    // A click on a syllable would set these two; here they are set by hand. With the caret at the
    // second note, x takes that note's place in the line and b and c each move on by one note.
    EditState.CaretInputKind = 4;
    EditState.CaretLyricLine = 0;
    EXPECT_EQ(ApplyTextEntry("x"), 1);
    EXPECT_NE(buffer.GetWholeText().find("w: a x b c"), std::string::npos) << buffer.GetWholeText();
    // Off a syllable the lyrics tool takes no text.
    EditState.CaretInputKind = 0;
    // Here -1 tells that the text was not taken at all, as against a count of entered symbols.
    EXPECT_EQ(ApplyTextEntry("y"), -1);
}

// ---- key.def ---------------------------------------------------------------------------------

TEST_F(ScoreInput, KeyFileWrittenAndRead)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/key.def";
    // The braces set each entry to 0, which is the unbound state that reading a missing file must
    // also give.
    std::array<int, edit_hotkey_count> keys{};
    EXPECT_EQ(read_edit_hotkeys(path), keys) << "no file: every key unbound";
    keys[0] = 116;   // F5
    // 577 is 65, the code of A, plus 512 for Ctrl. The modifier is part of the stored number, so
    // it comes through the file unchanged but cannot equal the bare code 65 that the lookup is
    // asked for below.
    keys[1] = 577;   // Ctrl+A
    keys[22] = 0x31;
    ASSERT_TRUE(write_edit_hotkeys(path, keys));
    std::string expected = "[Lorv]\r\n";
    // Unbound slots are written too, as 0, so the file has one line for each action in the order
    // of the table.
    for (int i = 0; i < edit_hotkey_count; ++i)
        expected += "Key" + std::to_string(i) + "=" + std::to_string(keys[static_cast<std::size_t>(i)]) + "\r\n";
    QFile file(dir.path() + "/key.def");
    // Opened without text mode, so the CR and LF bytes are compared as they are in the file.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), expected);
    EXPECT_EQ(read_edit_hotkeys(path), keys);
    // Ctrl+A is stored but never matches a plain key.
    EditHotKeys = keys;
    EXPECT_EQ(edit_hotkey_index(0x41), -1);
    EXPECT_EQ(edit_hotkey_index(116), 0);
    // Unbound slots hold 0, so a search for code 0 would find the first of them. It has to answer
    // -1, or a key without a code would set off an editing action.
    EXPECT_EQ(edit_hotkey_index(0), -1);
}

}   // namespace
