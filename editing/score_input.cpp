// Keyboard and mouse input of screen editing.
#include "editing/score_input.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "editing/edit_ops.h"
#include "editing/edit_tool_state.h"
#include "editing/hit_tests.h"
#include "editing/lyrics_edit.h"
#include "editing/palette_insert.h"
#include "editing/score_commands.h"
#include "editing/score_view.h"
#include "engine/edit_state.h"
#include "notation/score.h"
#include "notation/symbol_writer.h"
#include "render/layout_geometry.h"

namespace {

// Turns keys, mouse actions and typed text of screen editing into caret moves, selections and
// calls of the edit operations. ScoreKeyDown tries decoration hotkeys, then caret and delete keys,
// then the numeric pad, and last the keys of the insert tool; its result tells the caller whether
// the key was used up. The mouse handlers branch on the tool that SetEditTool has chosen. They all
// share EditState, where MoveCaretTo and SetSelection keep caret, anchor and selection in step,
// and the view's own work, such as scrolling and palettes, goes to ScoreInputHost.
constexpr int tool_select = 0, tool_insert = 1, tool_modify = 2, tool_delete = 3, tool_lyrics = 4;

std::span<const SymbolRecord> caret_row() { return row_symbols(EditState.EditRow); }
// The last index of the row is the furthest place for the caret; an empty row gives 0.
int staff_end_index() { return std::max(0, static_cast<int>(caret_row().size()) - 1); }

// Kind 4 is set when a click with the lyrics tool hits a syllable, so these keys do nothing
// special until one has been clicked.
bool on_syllable() { return EditState.EditTool == tool_lyrics && EditState.CaretInputKind == 4; }

// Backspace, Delete and Space on a syllable; the caret goes to the note the
// edit names.
void syllable_key(int code)
{
    const int voice = CaretVoice();
    const int offset = DisplayOffset(EditState.EditRow);
    const int column = EditState.CaretIndex - offset;
    const int line = EditState.CaretLyricLine;
    if (voice < 0 || column < 0)
        return;
    // Stays -1 when the edit refuses, and then neither the caret nor the drawing changes.
    int result = -1;
    if (code == vk::back) {
        result = DeleteSyllableBefore(column, line, voice);
        // The edit answers with a voice column; the offset turns it back into a display index.
        if (result >= 0)
            EditState.CaretIndex = EditState.CaretAnchor = result + offset;
    } else if (code == vk::space) {
        result = InsertEmptySyllable(column, line, voice);
        if (result >= 0)
            EditState.CaretIndex = EditState.CaretAnchor = result + offset;
    } else if (code == vk::del) {
        result = DeleteSyllable(column, line, voice);
    }
    if (result >= 0)
        RequestRedraw(RedrawRequest::layout);
}

void redraw() { RequestRedraw(RedrawRequest::layout); }

// The symbol before the caret changed by one of the keys; false when the key
// means nothing for it.
bool change_symbol(SymbolRecord& s, int index)
{
    using namespace edit_key;
    auto set_length = [&s](int length) {
        s.length = length;
        // The chord's heads sound together: every head takes the length.
        for (int h = 0; h < s.head_count && h < static_cast<int>(s.heads.size()); ++h)
            s.heads[h].length = length;
    };
    if (s.type != NOTE && s.type != REST)
        return false;
    if (index == shorter) {
        // Length 4 is the shortest that can still be halved, to 2.
        if (s.length < 4)
            return false;
        // Up to 48 the length is halved, above that 48 is taken off: 48 gives 24, 144 gives 96.
        // The longer key mirrors this: 24 gives 48, 96 gives 144.
        set_length(s.length < 49 ? s.length / 2 : s.length - 48);
        return true;
    }
    if (index == longer) {
        if (s.length > 191)
            return false;
        set_length(s.length < 48 ? s.length * 2 : s.length + 48);
        return true;
    }
    if (index == more_dots || index == fewer_dots) {
        // Each factor leads from d dots to d + 1. One dot makes 3/2 of the plain length and two
        // make 7/4, so the step between them is 7/6: 72 becomes 84. The second table holds the
        // inverses.
        static const double more[] = {1.5, 7.0 / 6, 15.0 / 14};
        static const double fewer[] = {2.0 / 3, 6.0 / 7, 14.0 / 15};
        const int d = s.dots;
        double factor = 0;
        if (index == more_dots && d >= 0 && d <= 2)
            factor = more[d];
        else if (index == fewer_dots && d >= 1 && d <= 3)
            factor = fewer[d - 1];
        // A zero factor marks a step that does not exist: a dot more than three or fewer than
        // none.
        if (factor == 0)
            return false;
        // Rounded, because 84 * 6/7 in floating point may fall just under 72 and would be cut to
        // 71. Only lengths change here; the callers run identify_note_head on the symbol
        // afterwards.
        set_length(static_cast<int>(std::lround(s.length * factor)));
        return true;
    }
    // Rests leave here, since the remaining keys need a head to act on.
    if (s.type != NOTE || s.head_count < 1 || s.heads.empty())
        return false;
    // Only the first head is altered; the other heads of a chord keep their pitch and accidental.
    NoteHead& head = s.heads[0];
    // Read by index - sharp, so the order must match that of the key actions. The same holds for
    // moves and octave_up.
    static const int accidentals[] = {ACC_SHARP, ACC_DOUBLE_SHARP, ACC_FLAT, ACC_DOUBLE_FLAT, ACC_NATURAL, ACC_NONE};
    if (index >= sharp && index <= no_accidental) {
        head.accidental = accidentals[index - sharp];
        return true;
    }
    static const int moves[] = {7, -7, 1, -1};
    if (index >= octave_up && index <= step_down) {
        head.pitch += moves[index - octave_up];
        return true;
    }
    return false;
}

// A long numbered note stands as its digit and beat pieces, and the caret
// after its last piece: the key changes the whole note, written as one
// symbol and split again as the new length needs.
bool change_pieced_symbol(int voice, int column, int index)
{
    std::vector<SymbolRecord>& row = voice_symbols[voice];
    const int count = voice_table[voice].symbol_count;
    int first = column;
    // Back to the note itself, then forward to its last piece: with the note in column 4 and
    // pieces in 5 and 6, column 6 gives first 4 and last 6.
    while (first > 0 && row[first].beat_piece)
        --first;
    int last = column;
    while (last + 1 < count && row[last + 1].beat_piece)
        ++last;
    SymbolRecord whole = merge_beat_pieces(row, first, count);
    // A piece at the very start of the row has no note before it and is refused. The key works on
    // a merged copy, so a refusal leaves the row as it was.
    if (row[first].beat_piece || !change_symbol(whole, index))
        return false;
    // The whole row is kept, not just the note, because the erase moves all later columns.
    const std::vector<SymbolRecord> before = row;
    row.erase(row.begin() + first + 1, row.begin() + last + 1);
    // The count must shrink with the row before anything reads it: 10 symbols with first 4 and
    // last 6 become 8.
    voice_table[voice].symbol_count = count - (last - first);
    row[first] = whole;
    // identify_note_head is not told the voice, so current_voice is set before the call.
    current_voice = voice;
    identify_note_head(row[first], first);
    BeginScriptUndoGroup();
    const int result = WriteBackRange(voice, first, first);
    EndScriptUndoGroup();
    if (result != 1) {
        row = before;
        voice_table[voice].symbol_count = count;
        return false;
    }
    // The caret stays after the note's pieces, however many it has now.
    int end = first;
    // The write may have split the note again, so the pieces are counted afresh. If they now end
    // at 5 instead of 6, the caret moves back by one.
    while (end + 1 < voice_table[voice].symbol_count && row[end + 1].beat_piece)
        ++end;
    MoveCaretTo(EditState.CaretIndex + (end - last));
    return true;
}

// A quarter note of pitch (or a quarter rest, or a single bar line) before
// the caret; true when it was written.
bool insert_by_key(int type, int pitch)
{
    const int voice = CaretVoice();
    const int column = EditState.CaretIndex - DisplayOffset(EditState.EditRow);
    // The last slot is a valid place here, because the new symbol goes in front of it.
    if (voice < 0 || column < 0 || column > voice_table[voice].symbol_count - 1)
        return false;
    NewSymbol n;
    n.type = type;
    if (type == BAR) {
        n.bar_kind = BAR_SINGLE;
    } else {
        n.pitch = pitch;
        n.length = quarter_length;
        // The clef is looked up by display index, while InsertNewSymbol below takes the voice
        // column.
        if (type == NOTE)
            n.clef_offset = clef_offset_for(ClefBeforeIndex(EditState.EditRow, EditState.CaretIndex));
    }
    return InsertNewSymbol(voice, column, n) == 1;
}

// Expects numpad 0 to 7, as the caller has checked. Key 0 is the rest and key 1 the first note,
// hence the - 1: key 5 gives jianpu_note_first + 4.
int jianpu_keypad_note(int code)
{
    return code == vk::numpad0 ? palette_cmd::jianpu_rest : palette_cmd::jianpu_note_first + code - vk::numpad0 - 1;
}

// The numeric pad's palette and insertion keys; true when the key is one.
bool numeric_pad_key(const VirtualKey& key, ScoreInputHost& host)
{
    EditToolStateRecord& t = EditToolState;
    const bool insert_tool = EditState.EditTool == tool_insert;
    auto insert_here = [&host] {
        // There is no mouse position for a key, so 0, 0 is passed. The caret steps past the symbol
        // only if one was inserted.
        if (InsertAtCaret(0, 0)) {
            MoveCaretTo(EditState.CaretIndex + 1);
            host.scroll_to_caret();
            redraw();
        }
    };
    const int c = key.code;
    // Only the extended Enter counts as the keypad's; the main one goes on to the tests below.
    // With another tool the key is used up without effect.
    if (c == vk::enter && key.extended) {
        if (insert_tool)
            insert_here();
        return true;
    }
    if (c == vk::numpad0 + 8) {
        if (insert_tool) {
            // The bar key borrows the palette state for one insertion and puts both fields back,
            // so the note chosen on the palette is still chosen afterwards.
            const EditToolStateRecord saved = t;
            t.bar_type = palette_cmd::bar_type_first;
            t.symbol_kind = tool_kind_bar;
            insert_here();
            t.bar_type = saved.bar_type;
            t.symbol_kind = saved.symbol_kind;
        }
        return true;
    }
    if (c >= vk::numpad0 && c <= vk::numpad0 + 7) {
        // Digits only choose the next symbol; the keypad's Enter inserts it.
        t.jianpu_note = jianpu_keypad_note(c);
        t.symbol_kind = t.jianpu_note == palette_cmd::jianpu_rest ? tool_kind_rest : tool_kind_note;
    } else if (c == vk::multiply) {
        t.octave = std::max(palette_cmd::octave_first, t.octave - 1);
    } else if (c == vk::divide) {
        t.octave = std::min(palette_cmd::octave_last, t.octave + 1);
    } else if (c == vk::add) {
        t.jianpu_value = std::max(palette_cmd::jianpu_value_first, t.jianpu_value - 1);
    } else if (c == vk::subtract) {
        t.jianpu_value = std::min(palette_cmd::jianpu_value_last, t.jianpu_value + 1);
    } else if (c == vk::decimal) {
        t.jianpu_dots = t.jianpu_dots == 0 ? palette_cmd::jianpu_dot_first : 0;
    } else {
        return false;
    }
    // Reached by the keys that change the palette. The inserting keys have returned before, as
    // they leave the choice as it was.
    host.palette_changed();
    return true;
}

}   // namespace

// Anchor and active end may come in either order: anchor 6 and active 2 give SelStart 2 and SelEnd
// 6. CaretIndex is not touched; keeping it in step is up to the caller.
void SetSelection(int row, int anchor, int active)
{
    EditState.EditRow = row;
    EditState.SelAnchor = anchor;
    EditState.SelActive = active;
    EditState.SelStart = std::min(anchor, active);
    EditState.SelEnd = std::max(anchor, active);
    // A pending new layout stays pending.
    const bool drawing_pending = RedrawState == RedrawRequest::layout || RedrawState == RedrawRequest::stored_layout;
    RequestRedraw(drawing_pending ? RedrawState : RedrawRequest::selection);
}

void SkipBeatPieces()
{
    const auto row = caret_row();
    int d = EditState.CaretIndex;
    const int n = static_cast<int>(row.size());
    if (d < 0 || d >= n || !row[static_cast<std::size_t>(d)].beat_piece)
        return;
    while (d < n - 1 && row[static_cast<std::size_t>(d)].beat_piece)
        ++d;
    // Must be read before CaretIndex changes, or the two would no longer be equal. With a range
    // selected only the caret moves on and the anchor stays.
    const bool collapsed = EditState.CaretAnchor == EditState.CaretIndex;
    EditState.CaretIndex = d;
    if (collapsed)
        MoveCaretTo(d);
}

// Drops any range by bringing caret, anchor and selection to the display index d, which is not
// checked here. It asks for no new layout by itself, so a caller that changed the score must
// request one.
void MoveCaretTo(int d)
{
    // A chosen chord head belongs to the symbol it was chosen on.
    EditState.CaretHead = -1;
    EditState.CaretIndex = EditState.CaretAnchor = d;
    SetSelection(EditState.EditRow, d, d);
}

bool ApplyEditKey(int index)
{
    using namespace edit_key;
    const int voice = CaretVoice();
    if (voice < 0 || index < 0 || index >= edit_hotkey_count)
        return false;
    // The index doubles as the number of steps above middle_c_pitch, so the note actions have to
    // be consecutive and start at 0 for do to be middle C.
    if (index >= note_do && index <= note_xi) {
        // The action's own note, whatever key it is bound to.
        if (!insert_by_key(NOTE, middle_c_pitch + index))
            return false;
        // Only the caret index moves here; ScoreKeyDown brings the anchor and selection along
        // after success.
        ++EditState.CaretIndex;
        EditState.CaretHead = -1;
        return true;
    }
    if (index == rest || index == bar_line) {
        if (!insert_by_key(index == rest ? REST : BAR, 0))
            return false;
        ++EditState.CaretIndex;
        EditState.CaretHead = -1;
        return true;
    }
    // The remaining keys change the symbol left of the caret: caret 7 with offset 2 addresses
    // column 4.
    const int column = EditState.CaretIndex - DisplayOffset(EditState.EditRow) - 1;
    if (EditState.CaretIndex < 1 || column < 0 || column > voice_table[voice].symbol_count - 2)
        return false;
    std::vector<SymbolRecord>& row = voice_symbols[voice];
    // The caret stands after a note's last piece, so the symbol before it can be a piece; it
    // cannot be changed on its own.
    if (row[column].beat_piece)
        return change_pieced_symbol(voice, column, index);
    SymbolRecord& s = row[column];
    const SymbolRecord before = s;
    if (!change_symbol(s, index))
        return false;
    current_voice = voice;
    identify_note_head(s, column);
    BeginScriptUndoGroup();
    const int result = WriteBackRange(voice, column, column);
    EndScriptUndoGroup();
    if (result != 1) {
        s = before;
        return false;
    }
    return true;
}

bool ScoreKeyDown(const VirtualKey& key, ScoreInputHost& host)
{
    if (key.code <= 0)
        return false;
    // Decoration hotkeys first (not while typing syllables).
    if (EditState.EditTool != tool_lyrics) {
        if (const HotkeyEntry* entry = HotkeyLookup(key.code, key.shift, key.ctrl, key.alt)) {
            // The key is used up even when the entry changes nothing, so it never goes on to mean
            // something else.
            ApplyHotkey(*entry);
            return true;
        }
    }
    const bool has_row = EditState.EditRow >= 0;
    const int voice = CaretVoice();
    switch (key.code) {
    case vk::back:
        if (on_syllable()) {
            syllable_key(key.code);
            host.scroll_to_caret();
            return true;
        }
        // The group surrounds each way of deleting, so one key press is one undo step.
        BeginScriptUndoGroup();
        if (HasRangeSelection()) {
            if (DeleteSelection() > 0)
                redraw();
        } else if (has_row && EditState.CaretIndex > 0) {
            // With a chord head chosen the deletion is at the caret itself, and the caret does not
            // step back.
            if (HasHeadSelection()) {
                if (DeleteAtCaret() > 0)
                    redraw();
            } else {
                // Backspace is a step left followed by a delete: from 5 it removes the symbol at 4
                // and stays there. If nothing was deleted the step is taken back.
                --EditState.CaretIndex;
                if (DeleteAtCaret() <= 0)
                    ++EditState.CaretIndex;
                // Runs in either case, because until now only CaretIndex was changed and the
                // anchor and selection have to follow.
                MoveCaretTo(EditState.CaretIndex);
                redraw();
            }
        }
        EndScriptUndoGroup();
        host.scroll_to_caret();
        return true;
    case vk::del:
        if (on_syllable()) {
            syllable_key(key.code);
            host.scroll_to_caret();
            return true;
        }
        BeginScriptUndoGroup();
        if (HasRangeSelection()) {
            if (DeleteSelection() > 0)
                redraw();
        } else if (has_row && EditState.CaretIndex >= 0) {
            if (DeleteAtCaret() > 0)
                redraw();
        }
        EndScriptUndoGroup();
        host.scroll_to_caret();
        return true;
    case vk::tab:
    case vk::left:
    case vk::right: {
        if (!has_row)
            return true;
        const auto row = caret_row();
        int d = EditState.CaretIndex;
        if (on_syllable() && voice >= 0) {
            // Syllables sit on notes: the caret walks from note to note.
            const int offset = DisplayOffset(EditState.EditRow);
            const bool back = key.code == vk::left || (key.code == vk::tab && key.shift);
            const int n = back ? PrevNote(d - offset, voice) : NextNote(d - offset, voice);
            // Without a further note in that direction the caret stays where it is.
            if (n >= 0)
                d = n + offset;
        } else if (key.code == vk::left) {
            // Beat pieces belong to the note before them: no caret place of their own.
            d = std::max(0, d - 1);
            // From 7, with a note at 4 and its pieces at 5 and 6, one key press leads to 4.
            while (d > 0 && d < static_cast<int>(row.size()) && row[static_cast<std::size_t>(d)].beat_piece)
                --d;
        } else if (key.code == vk::right) {
            d = std::min(staff_end_index(), d + 1);
            // The way back: from 4 the caret passes 5 and 6 and stops at 7, or at the staff end.
            while (d < staff_end_index() && row[static_cast<std::size_t>(d)].beat_piece)
                ++d;
        } else if (!key.shift) {
            // Tab goes just past the next bar line, counting one at the caret itself: with a bar
            // at 6, both 3 and 6 lead to 7. Without one it goes to the staff end.
            int k = std::max(d, 0);
            while (k < static_cast<int>(row.size()) && row[static_cast<std::size_t>(k)].type != BAR)
                ++k;
            d = k < static_cast<int>(row.size()) ? k + 1 : staff_end_index();
        } else {
            // Shift+Tab looks left of the caret and stops on the bar line, so pressing it again
            // finds the one before. Without a bar it goes to 0.
            int k = std::min(d, static_cast<int>(row.size())) - 1;
            while (k >= 0 && row[static_cast<std::size_t>(k)].type != BAR)
                --k;
            d = std::max(k, 0);
        }
        EditState.CaretHead = -1;
        MoveCaretTo(std::clamp(d, 0, staff_end_index()));
        host.scroll_to_caret();
        return true;
    }
    case vk::space:
        // Away from a syllable the space is left to the caller.
        if (!on_syllable())
            return false;
        syllable_key(key.code);
        host.scroll_to_caret();
        return true;
    default:
        break;
    }
    // Tablature takes neither the numeric pad nor the insertion keys; the deleting and caret keys
    // above still work there.
    if (voice >= 0 && voice_table[voice].style == STYLE_TAB)
        return false;
    if (numeric_pad_key(key, host))
        return true;
    // Shift is let through, but combinations with Ctrl or Alt are left to the caller; those bound
    // to decorations were handled above.
    if (EditState.EditTool != tool_insert || key.ctrl || key.alt)
        return false;
    const int index = edit_hotkey_index(key.code);
    if (index < 0)
        return false;
    if (ApplyEditKey(index)) {
        SetSelection(EditState.EditRow, EditState.CaretIndex, EditState.CaretIndex);
        EditState.CaretAnchor = EditState.CaretIndex;
        host.scroll_to_caret();
        redraw();
    }
    return true;
}

void ScoreLButtonDown(int row, float user_x, float user_y, bool shift, ScoreInputHost& host)
{
    if (row < 0)
        return;
    const int e = std::max(SymbolAtX(row, user_x), 0);
    EditState.EditRow = row;
    EditState.CaretIndex = e;
    // Only the select tool chooses a head; the other tools act on whole symbols.
    if (EditState.EditTool != tool_select)
        EditState.CaretHead = -1;
    const int voice = EditRowVoice(row);
    const int style = voice >= 0 ? std::clamp(voice_table[voice].style, 0, 2) : 0;
    // Kinds 1 to 3 follow the voice's style, and a row without a voice counts as style 0. The
    // lyrics tool replaces this with 4 or 0 below.
    EditState.CaretInputKind = 1 + style;
    switch (EditState.EditTool) {
    case tool_select: {
        ClampEditStateToLayout();
        // With Shift the old anchor stays: anchor 3 and a click on 8 select from 3 to 8.
        if (!shift)
            EditState.CaretAnchor = EditState.CaretIndex;
        const int old_head = EditState.CaretHead;
        // A single head can be chosen only while no range is selected.
        if (EditState.CaretAnchor == EditState.CaretIndex)
            SelectHeadAt(row, EditState.CaretIndex, user_x, user_y);
        else
            EditState.CaretHead = -1;
        SetSelection(row, EditState.CaretAnchor, EditState.CaretIndex);
        if (EditState.CaretHead != old_head && RedrawState == RedrawRequest::current)
            RequestRedraw(RedrawRequest::selection);
        host.update_caret();
        host.update_chord_panel();
        host.begin_drag();
        break;
    }
    case tool_insert:
        // The selection is collapsed onto the clicked symbol before the edit runs, so no earlier
        // range remains.
        SetSelection(row, e, e);
        EditState.CaretAnchor = e;
        if (InsertAtCaret(user_x, user_y)) {
            MoveCaretTo(e + 1);
            host.scroll_to_caret();
            redraw();
        }
        break;
    case tool_modify:
        SetSelection(row, e, e);
        EditState.CaretAnchor = e;
        if (ModifyAtCaret(user_x, user_y)) {
            host.scroll_to_caret();
            redraw();
        }
        break;
    case tool_delete:
        SetSelection(row, e, e);
        EditState.CaretAnchor = e;
        if (DeleteAtCaretByMouse(row, EditState.CaretIndex)) {
            EditState.CaretHead = -1;
            host.scroll_to_caret();
            redraw();
        }
        break;
    case tool_lyrics: {
        int index = -1, line = 0;
        if (HitTestSyllable(row, user_x, user_y, index, line)) {
            EditState.CaretIndex = EditState.CaretAnchor = index;
            EditState.CaretLyricLine = line;
            EditState.CaretInputKind = 4;
        } else {
            // A miss clears kind, caret and line, so syllable keys and typed text are refused
            // until a syllable is hit again.
            EditState.CaretInputKind = 0;
            EditState.CaretIndex = EditState.CaretAnchor = EditState.CaretLyricLine = -1;
        }
        SetSelection(row, EditState.CaretIndex, EditState.CaretIndex);
        host.update_caret();
        host.update_chord_panel();
        break;
    }
    default:
        break;
    }
    host.show_palettes(style);
}

void ScoreMouseMove(float user_x, ScoreInputHost& host)
{
    if (EditState.EditRow < 0)
        return;
    // Only the caret follows the mouse. The anchor stays where the button went down, and
    // SetSelection puts the two in order even when dragging to the left.
    EditState.CaretIndex = std::max(SymbolAtX(EditState.EditRow, user_x), 0);
    host.update_caret();
    host.update_chord_panel();
    SetSelection(EditState.EditRow, EditState.CaretAnchor, EditState.CaretIndex);
}

void ScoreLButtonUp(ScoreInputHost& host) { host.end_drag(); }

void ScoreAutoScroll(int side, ScoreInputHost& host)
{
    if (side == 0 || EditState.EditRow < 0)
        return;
    const auto row = caret_row();
    const int n = static_cast<int>(row.size());
    const int caret = EditState.CaretIndex;
    if (n == 0 || caret < 0 || caret >= n)
        return;
    const int e = caret + side;
    float offset = host.offset_x();
    // Scrolls by the distance between the caret's symbol and its neighbour: with x at 200 and 230
    // the offset grows by 30.
    if (e >= 0 && e < n)
        offset += row[static_cast<std::size_t>(e)].x - row[static_cast<std::size_t>(caret)].x;
    // The last symbol stays at least 70.875 to the right of the offset. In a short row this limit
    // is negative, and the 0 below wins.
    const float most = row[static_cast<std::size_t>(n - 1)].x - 70.875f;
    offset = std::max(0.0f, std::min(offset, most));
    // At either end of the row the offset no longer changes, and the caret stays too.
    if (offset == host.offset_x())
        return;
    host.set_offset_x(offset);
    if (e >= 0 && e < n && e != caret) {
        EditState.CaretIndex = e;
        host.update_caret();
        host.update_chord_panel();
    }
    SetSelection(EditState.EditRow, EditState.CaretAnchor, EditState.CaretIndex);
    RequestRedraw(RedrawRequest::stored_layout);
}

int ApplyTextEntry(std::string_view gbk_text)
{
    const int voice = CaretVoice();
    if (voice < 0)
        return -1;
    if (EditState.EditTool == tool_lyrics) {
        const int column = EditState.CaretIndex - DisplayOffset(EditState.EditRow);
        // Syllables need one chosen by a click; otherwise the text is refused and not taken as
        // music.
        if (EditState.CaretInputKind != 4 || column < 0)
            return -1;
        if (SetSyllables(column, EditState.CaretLyricLine, voice, gbk_text) < 0)
            return -1;
        RequestRedraw(RedrawRequest::layout);
        // For lyrics 1 just means done; for music the result is the number of symbols inserted.
        return 1;
    }
    const int inserted = InsertTextAtCaret(gbk_text);
    if (inserted > 0) {
        // InsertTextAtCaret leaves the caret alone, so it is moved past the new symbols here:
        // three inserted at 5 lead to 8.
        MoveCaretTo(EditState.CaretIndex + inserted);
        RequestRedraw(RedrawRequest::layout);
    }
    return inserted;
}

void SetEditTool(int command)
{
    // The tool commands must be consecutive, since their distance from the first one is the tool
    // number 0 to 4 that the handlers test. EditToolState keeps the command itself.
    if (command < palette_cmd::tool_select || command > palette_cmd::tool_lyrics)
        return;
    EditToolState.edit_tool = command;
    EditState.EditTool = command - palette_cmd::tool_select;
}
