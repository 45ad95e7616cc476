// Screen editing's commands by identifier.
#include "editing/score_input_commands.h"

#include "editing/annotations.h"
#include "editing/beam_tools.h"
#include "editing/edit_tool_state.h"
#include "editing/score_commands.h"
#include "editing/score_input.h"
#include "editing/score_view.h"
#include "editing/symbol_clipboard.h"
#include "editing/tab_import_dialog.h"
#include "engine/edit_state.h"
#include "notation/score.h"

namespace {

namespace cmd {
// ScoreCommand, ScoreCommandUpdate and the right-button menu's table all match on these numbers,
// so a change here must also be made wherever the command is sent from.
constexpr int cut = 57635, copy = 57634, paste = 57637, undo = 57643, redo = 57644;
constexpr int show_jianpu = 32942, show_staff = 32943, decoration_dialog = 32944;
constexpr int remove_one_decoration = 33114, remove_all_decorations = 33126;
constexpr int crescendo = 33132, diminuendo = 33133, remove_hairpin = 33134;
constexpr int octave_up = 33135, octave_down = 33136;
constexpr int add_lyric_line = 33107;
}   // namespace cmd

// The -1 for a caret in no voice lets the updates compare the result with a style without a check
// of their own, and keeps voice_table from being indexed with a negative voice.
int caret_style()
{
    const int v = CaretVoice();
    return v >= 0 ? voice_table[v].style : -1;
}

constexpr int import_tab = 32937, group_notes = 32916;

// The caret's display index becomes a column of its voice by taking off the row's display offset.
// With an offset of 2 and a symbol_count of 10, caret indices 2 to 10 pass as columns 0 to 8;
// index 1 gives -1 and index 11 gives 9, and both are refused.
bool caret_column_inside()
{
    const int voice = CaretVoice();
    const int column = EditState.CaretIndex - DisplayOffset(EditState.EditRow);
    return voice >= 0 && column >= 0 && column <= voice_table[voice].symbol_count - 2;
}

// True means the command was recognised here, even if it changed nothing. A redraw or restart is
// asked for separately, and only when the called function reports a change.
bool extra_command(int command)
{
    switch (command) {
    case cmd::copy:
        CopySymbols(false);
        return true;
    // Cut and copy differ only in the flag. Copy ignores the result, while cut asks for a new
    // layout when the call returns true.
    case cmd::cut:
        if (CopySymbols(true))
            RequestRedraw(RedrawRequest::layout);
        return true;
    case cmd::paste:
        if (PasteSymbols())
            RequestRedraw(RedrawRequest::layout);
        return true;
    case group_notes:
        if (OnGroupNotes() == 1)
            RequestRedraw(RedrawRequest::layout);
        return true;
    case import_tab:
        if (OnImportTabAscii() == 1)
            EngineRestart();
        return true;
    default:
        break;
    }
    // The result has three outcomes: 1 is handled with a new layout needed, 0 is handled without
    // one, and a negative value passes the command on to the registered handlers.
    const int result = RunAnnotationCommand(command);
    if (result == 1)
        RequestRedraw(RedrawRequest::layout);
    return result >= 0;
}

bool extra_update(int command, bool& enabled)
{
    // Display positions ahead of the voice's first symbol come out negative. With an offset of 3,
    // a selection starting at 2 gives -1, so cut, copy and paste are greyed; one starting at 3
    // gives 0.
    const int selection_column = EditState.SelStart - DisplayOffset(EditState.EditRow);
    switch (command) {
    case cmd::copy:
    case cmd::cut:
        enabled = HasRangeSelection() && selection_column >= 0;
        return true;
    case cmd::paste:
        enabled = EditState.EditRow >= 0 && selection_column >= 0 && ClipboardHasSymbols();
        return true;
    case import_tab:
        enabled = caret_style() == STYLE_TAB && caret_column_inside();
        return true;
    case group_notes:
        enabled = HasRangeSelection();
        return true;
    // These identifiers have no case in extra_command and reach RunAnnotationCommand through its
    // default branch; here they need only a caret row.
    case 32879:
    case 32880:
    case 33000:
    case 33001:
    case 33002:
    case 33003:
    case 33004:
    case 33005:
    case 33006:
    case 33007:
    case 33008:
    case 33009:
        enabled = EditState.EditRow >= 0;
        return true;
    default:
        return false;
    }
}

// The built-in commands come first, then the registered handlers in the order they were added,
// until one returns true. The test for an empty handler matters because calling an empty
// std::function throws.
bool try_extensions(int command)
{
    if (extra_command(command))
        return true;
    for (const auto& handler : score_input_services().commands)
        if (handler && handler(command))
            return true;
    return false;
}

// Keeps the same order as try_extensions, so a command's state is decided by the same side that
// carries it out. A handler that returns false may still have written to the two flags, and the
// next one sees them that way.
bool try_extension_updates(int command, bool& enabled, bool& checked)
{
    if (extra_update(command, enabled))
        return true;
    for (const auto& update : score_input_services().updates)
        if (update && update(command, enabled, checked))
            return true;
    return false;
}

}   // namespace

// Built on the first call, so it can be filled in at any point of start-up. Callers share the one
// object and must take it by reference.
ScoreInputServices& score_input_services()
{
    static ScoreInputServices services;
    return services;
}

bool ScoreCommand(int command)
{
    // The range test relies on the tool identifiers being consecutive, from select to lyrics.
    if (command >= palette_cmd::tool_select && command <= palette_cmd::tool_lyrics) {
        SetEditTool(command);
        return true;
    }
    switch (command) {
    case cmd::undo:
        ScoreUndo();
        return true;
    case cmd::redo:
        ScoreRedo();
        return true;
    case cmd::show_jianpu:
    case cmd::show_staff:
        if (EditState.EditRow >= 0)
            ShowCaretVoiceAs(command == cmd::show_jianpu ? STYLE_JIANPU : STYLE_STAFF);
        return true;
    case cmd::decoration_dialog: {
        const int voice = CaretVoice();
        const int column = EditState.SelStart - DisplayOffset(EditState.EditRow);
        const auto& dialog = score_input_services().decoration_dialog;
        // The voice is tested first because the column test indexes voice_table with it. With a
        // symbol_count of 8, columns 0 to 6 open the dialog and 7 does not. A refusal still
        // returns true, so no other handler is tried.
        if (voice < 0 || column < 0 || column > voice_table[voice].symbol_count - 2 || !dialog)
            return true;
        const int code = dialog(DecorationChoiceAtSelection());
        // A cancelled dialog gives -1 and is dropped here; 1 (delete) and the decoration codes
        // from 2 up go through.
        if (code > 0)
            ApplyDecorationChoice(code);
        return true;
    }
    case cmd::remove_one_decoration:
        RemoveOneDecoration();
        return true;
    case cmd::remove_all_decorations:
        RemoveAllDecorations();
        return true;
    case cmd::crescendo:
        AddHairpin(1);
        return true;
    case cmd::diminuendo:
        AddHairpin(2);
        return true;
    case cmd::remove_hairpin:
        RemoveHairpin();
        return true;
    case cmd::octave_up:
        ShiftSelectionOctave(7);
        return true;
    case cmd::octave_down:
        ShiftSelectionOctave(-7);
        return true;
    default:
        break;
    }
    return try_extensions(command);
}

// When this returns false, enabled has not been set by the cases here, so the caller has to start
// it with a value of its own.
bool ScoreCommandUpdate(int command, bool& enabled, bool& checked)
{
    if (command >= palette_cmd::tool_select && command <= palette_cmd::tool_lyrics) {
        enabled = true;
        // Asking about a tool also makes the stored tool current again, so the view can take its
        // cursor from EditState.EditTool right after this call.
        SetEditTool(EditToolState.edit_tool);
        checked = EditToolState.edit_tool == command;
        return true;
    }
    checked = false;
    switch (command) {
    case cmd::undo:
        enabled = CanScoreUndo();
        return true;
    case cmd::redo:
        enabled = CanScoreRedo();
        return true;
    case cmd::show_jianpu:
        // Each of the two display commands is enabled only from the other's style, so a tablature
        // voice, or no voice at all, greys both.
        enabled = caret_style() == STYLE_STAFF;
        return true;
    case cmd::show_staff:
        enabled = caret_style() == STYLE_JIANPU;
        return true;
    case cmd::decoration_dialog:
        enabled = EditState.EditRow >= 0;
        return true;
    case cmd::remove_one_decoration:
    case cmd::remove_all_decorations:
        enabled = SelectionHasDecoration();
        return true;
    case cmd::crescendo:
    case cmd::diminuendo:
        enabled = RangeInPitchedVoice();
        return true;
    case cmd::remove_hairpin:
        enabled = SelectionHasHairpin();
        return true;
    case cmd::octave_up:
    case cmd::octave_down:
        enabled = RangeInPitchedVoice();
        return true;
    default:
        break;
    }
    if (try_extension_updates(command, enabled, checked))
        return true;
    // The right-button menu's entries that other parts carry out.
    switch (command) {
    case cmd::cut:
    case cmd::copy:
    case cmd::paste:
        enabled = false;
        return true;
    // Reached only when no registered update has decided it. ScoreCommand has no case of its own
    // for this command.
    case cmd::add_lyric_line:
        enabled = caret_style() == STYLE_STAFF || caret_style() == STYLE_JIANPU;
        return true;
    default:
        return false;
    }
}

const std::vector<ContextMenuItem>& score_context_menu_items()
// clang-format off
{
    // The order here is the order in the menu. The texts are read back with fromUtf8, so this
    // source must stay saved as UTF-8.
    static const std::vector<ContextMenuItem> items = {
        {cmd::cut, "剪切"},         {cmd::copy, "复制"},         {cmd::paste, "粘贴"},
        {cmd::show_jianpu, "显示简谱"}, {cmd::show_staff, "显示五线谱"}, {cmd::octave_up, "升高八度"},
        {cmd::octave_down, "降低八度"}, {cmd::add_lyric_line, "添加一行歌词"}};
    // clang-format on
    return items;
}

// Takes the tool's number from 0 to 4, not its command identifier; a value such as 32953 would
// fall through to the arrow.
QCursor tool_cursor(int tool)
{
    switch (tool) {
    case 1:
        return QCursor(Qt::CrossCursor);
    case 2:
        return QCursor(Qt::PointingHandCursor);
    case 3:
        return QCursor(Qt::ForbiddenCursor);
    case 4:
        return QCursor(Qt::IBeamCursor);
    default:
        return QCursor(Qt::ArrowCursor);
    }
}
