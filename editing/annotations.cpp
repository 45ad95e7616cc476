/*
 * Changes what is attached to existing symbols and carries each change into the script.
 * RunAnnotationCommand turns a command and the caret into a voice and column, then hands over to
 * the text, strum, link or lyric function. The text, strum and link functions follow one pattern:
 * check the column, copy the records, change them in voice_symbols, then call write_back. That
 * copy is what lets a refused write leave the score in memory matching the script, so it must be
 * taken before the first change.
 */
#include "editing/annotations.h"

#include <algorithm>
#include <vector>

#include "editing/annotation_dialog.h"
#include "editing/edit_ops.h"
#include "editing/lyrics_edit.h"
#include "engine/edit_state.h"
#include "notation/score.h"
#include "notation/tab_parser.h"
#include "platform/gbk.h"

namespace {

// The one mark in the command table that is not a strum, so it can stand beside one.
constexpr int code_cut = 2;

bool editable_column(int voice, int column)
{
    if (voice < 0 || voice >= voice_count)
        return false;
    // The smaller of the recorded count and the real vector size bounds the index. Five symbols
    // ending in STAFF_END allow columns 0 to 3; an empty voice gives last = -1 and allows none.
    const int n = std::min(voice_table[voice].symbol_count, static_cast<int>(voice_symbols[voice].size()));
    const int last = n > 0 && voice_symbols[voice][n - 1].type == STAFF_END ? n - 2 : n - 1;
    return column >= 0 && column <= last;
}

// Writes columns first..last back in one undo group; on failure memory
// gets the symbols it had.
int write_back(int voice, int first, int last, const std::vector<SymbolRecord>& kept)
{
    // The group is closed before the result is looked at, so a failed write does not leave it
    // open.
    BeginScriptUndoGroup();
    const int done = WriteBackRange(voice, first, last);
    EndScriptUndoGroup();
    if (done == 1)
        return 1;
    // kept must start at the record of column first, or the old symbols land in the wrong columns.
    std::copy(kept.begin(), kept.end(), voice_symbols[voice].begin() + first);
    return 0;
}

std::vector<SymbolRecord> copy_of(int voice, int first, int last)
{
    // last is inclusive, hence the + 1. Nothing is checked here; callers validate both ends first.
    return {voice_symbols[voice].begin() + first, voice_symbols[voice].begin() + last + 1};
}

// Tablature symbols keep the two annotations in text (kind 0) and text2;
// staff and numbered voices hold one text whose first byte places it ("^"
// above, "_" below).
int set_text(int voice, int column, std::string_view text, bool above)
{
    if (!editable_column(voice, column))
        return 0;
    const std::vector<SymbolRecord> kept = copy_of(voice, column, column);
    SymbolRecord& s = voice_symbols[voice][column];
    if (voice_table[voice].style != STYLE_TAB) {
        // Above, two bytes are reserved: one for the sign and one for the terminator. Below, the
        // limit is that of text2 although the result goes into text, so both voice styles cut a
        // lower text at the same length.
        const std::string cut = lorv::gbk_cut(text, above ? symbol_text_capacity - 2 : symbol_text2_capacity - 1);
        lorv::gbk_copy(s.text, symbol_text_capacity, (above ? "^" : "_") + cut);
        s.text_kind = 0;
    } else if (above) {
        lorv::gbk_copy(s.text, symbol_text_capacity, text);
        s.text_kind = 0;
    } else {
        lorv::gbk_copy(s.text2, symbol_text2_capacity, text);
    }
    return write_back(voice, column, column, kept);
}

// The annotation a dialog starts with.
std::string annotation_of(int voice, const SymbolRecord& s, bool above)
{
    // A tablature text of another kind, or a staff text with the other sign, starts the dialog
    // empty; accepting the dialog then overwrites it.
    if (voice_table[voice].style == STYLE_TAB)
        return above ? (s.text_kind == 0 ? s.text : "") : s.text2;
    const char sign = above ? '^' : '_';
    return s.text[0] == sign ? std::string(s.text + 1) : std::string();
}

bool run_text_dialog(int dialog, std::string& text)
{
    CAnnotationDlg box(dialog, lorv::gbk_to_qstring(text));
    if (box.exec() != QDialog::Accepted)
        return false;
    text = lorv::qstring_to_gbk(box.text());
    return true;
}

}   // namespace

int SetAnnotationAbove(int voice, int column, std::string_view text) { return set_text(voice, column, text, true); }

int SetAnnotationBelow(int voice, int column, std::string_view text) { return set_text(voice, column, text, false); }

int strum_code_for(int command)
{
    // Indexed by the distance from cmd_strum_first, so the order is that of the commands: 33002
    // gives 215 and 33003 gives 214.
    static constexpr int codes[] = {212, 213, 215, 214, 216, code_cut};
    if (command < cmd_strum_first || command > cmd_strum_last)
        return 0;
    return codes[command - cmd_strum_first];
}

int StrumMark(int voice, int column, int command)
{
    const int code = strum_code_for(command);
    if (code == 0 || !editable_column(voice, column) || voice_symbols[voice][column].type != NOTE)
        return 0;
    if (is_strum_code(code) && voice_table[voice].style != STYLE_TAB)
        return 0;   // only the tablature writer writes strums
    const std::vector<SymbolRecord> kept = copy_of(voice, column, column);
    SymbolDecorations& d = voice_symbols[voice][column].decorations;
    // Brings codes and texts to the same length, so that an appended pair lands at index count in
    // both.
    const int count = std::min<int>(d.count, static_cast<int>(d.codes.size()));
    d.codes.resize(static_cast<std::size_t>(count));
    d.texts.resize(static_cast<std::size_t>(count));
    if (std::find(d.codes.begin(), d.codes.end(), code) != d.codes.end())
        return 0;
    // A strum looks for any strum to overwrite, which keeps the count and so works on a full
    // symbol. Other codes skip the search and go to the append branch, where the limit applies.
    auto strum = is_strum_code(code) ? std::find_if(d.codes.begin(), d.codes.end(), is_strum_code) : d.codes.end();
    if (strum != d.codes.end()) {
        *strum = code;
    } else {
        if (count >= max_decorations)
            return 0;
        d.codes.push_back(code);
        d.texts.emplace_back();
        d.count = count + 1;
    }
    return write_back(voice, column, column, kept);
}

int LinkHeads(int voice, int column, int head, int command)
{
    if (command < cmd_link_first || command > cmd_link_last || head < 0 || !editable_column(voice, column) ||
        !editable_column(voice, column + 1))
        return 0;
    // Maps 33006..33009 to 1..4; 1 is the tie, the only link allowed outside tablature.
    const int kind = command - (cmd_link_first - 1);
    const bool tab = voice_table[voice].style == STYLE_TAB;
    if (kind != 1 && !tab)
        return 0;
    SymbolRecord& s = voice_symbols[voice][column];
    SymbolRecord& next = voice_symbols[voice][column + 1];
    const int heads = std::min<int>(s.head_count, static_cast<int>(s.heads.size()));
    const int next_heads = std::min<int>(next.head_count, static_cast<int>(next.heads.size()));
    if (head >= heads || next_heads < 1 || s.type != NOTE || next.type != NOTE)
        return 0;
    int found = -1;
    // Stops at the first head of equal pitch, so of duplicates the lowest index is linked.
    for (int h = 0; h < next_heads && found < 0; ++h)
        if (next.heads[h].pitch == s.heads[head].pitch)
            found = h;
    if (found < 0)
        return 0;
    // Both ends of the link change, so both columns are saved and written back together.
    const std::vector<SymbolRecord> kept = copy_of(voice, column, column + 1);
    s.heads[head].tie = kind;
    next.heads[found].tied_from = 1;
    return write_back(voice, column, column + 1, kept);
}

std::function<bool(int, std::string&)>& annotation_dialog_hook()
{
    // Returned by reference so that a caller can install a hook by assignment; until then it is
    // empty and tests false.
    static std::function<bool(int, std::string&)> hook;
    return hook;
}

int RunAnnotationCommand(int command)
{
    // Strum and link identifiers adjoin (33000..33009), so one range covers both. Unknown commands
    // leave with -1 before the caret is consulted.
    const bool known = command == cmd_annotation_above || command == cmd_annotation_below ||
        (command >= cmd_strum_first && command <= cmd_link_last) || command == cmd_add_lyric_line;
    if (!known)
        return -1;
    const int voice = CaretVoice();
    if (voice < 0)
        return 0;
    // Needs only the voice, and must stay ahead of the link test below: 33107 is also above
    // cmd_link_first.
    if (command == cmd_add_lyric_line)
        return AddLyricLine(voice);
    // The caret counts displayed columns; taking off the row's offset gives the symbol index.
    const int column = EditState.CaretIndex - DisplayOffset(EditState.EditRow);
    if (command >= cmd_strum_first && command <= cmd_strum_last)
        return StrumMark(voice, column, command);
    if (command >= cmd_link_first)
        return HasHeadSelection() ? LinkHeads(voice, column, EditState.CaretHead, command) : 0;
    // Checked before the symbol is read and before a dialog opens for a column that cannot be
    // edited.
    if (!editable_column(voice, column))
        return 0;
    const SymbolRecord& s = voice_symbols[voice][column];
    const bool above = command == cmd_annotation_above;
    std::string text = annotation_of(voice, s, above);
    const int dialog = above ? 150 : 152;
    const bool ok = annotation_dialog_hook() ? annotation_dialog_hook()(dialog, text) : run_text_dialog(dialog, text);
    if (!ok)
        return 0;
    return above ? SetAnnotationAbove(voice, column, text) : SetAnnotationBelow(voice, column, text);
}
