// Editing commands of the score view on the caret voice.
#include "editing/score_commands.h"

#include <algorithm>
#include <cstdio>

#include "chords/chord_definition.h"
#include "chords/chord_shape.h"
#include "chords/score_chords.h"
#include "editing/edit_hotkeys.h"
#include "editing/edit_ops.h"
#include "editing/score_view.h"
#include "engine/edit_state.h"
#include "engine/engine_entry.h"
#include "notation/engine_flags.h"
#include "notation/engine_setup.h"
#include "notation/key_signature.h"
#include "notation/line_writers.h"
#include "notation/score.h"
#include "notation/script_lines.h"
#include "notation/script_reader.h"
#include "notation/symbol_writer.h"
#include "platform/gbk.h"
#include "platform/text_buffer.h"
#include "render/geometry.h"

namespace {

// Applies editing commands to the caret voice's symbols in memory and writes the changed columns
// back to the script. The usual path turns a display index of EditState into a voice column,
// checks it, copies the old symbols, changes them and calls WriteBackRange inside an undo group. A
// write that fails puts the copy back; one that succeeds requests a new layout. Undo, redo and the
// staff/jianpu switch go through EngineRestart instead, which runs the whole script again and then
// restores the caret and selection it had set aside.
int last_editable(int voice) { return voice_table[voice].symbol_count - 2; }

// The last slot of the voice is kept out: with symbol_count 5, columns 0 to 3 pass and 4 does not.
// An empty voice gives a limit below 0, so no column passes. The voice is tested first because -1
// must not index voice_table.
bool editable(int voice, int column) { return voice >= 0 && column >= 0 && column <= last_editable(voice); }

// EditState counts along the displayed row; taking this offset off gives the index into
// voice_symbols. With an offset of 3, display index 7 is column 4.
int offset() { return DisplayOffset(EditState.EditRow); }
int selection_column() { return EditState.SelStart - offset(); }
int caret_column() { return EditState.CaretIndex - offset(); }

// Writes columns first..last as one undo step; on failure memory gets the
// symbols as they were, so that it never parts from the script.
int write_back(int voice, int first, int last, const std::vector<SymbolRecord>& before)
{
    // The group is closed before the result is looked at, so a failed write cannot leave it open.
    BeginScriptUndoGroup();
    const int result = WriteBackRange(voice, first, last);
    EndScriptUndoGroup();
    if (result != 1) {
        // The copy lands from first onwards, so before must hold exactly the columns first..last.
        std::copy(before.begin(), before.end(), voice_symbols[voice].begin() + first);
        return 0;
    }
    RequestRedraw(RedrawRequest::layout);
    return 1;
}

// Both ends are included, hence the + 1: columns 4 to 6 give three records. Call it before the
// first change, or there is nothing to go back to.
std::vector<SymbolRecord> copy_columns(int voice, int first, int last)
{
    return {voice_symbols[voice].begin() + first, voice_symbols[voice].begin() + last + 1};
}

// The decoration list of a symbol with code (and its text) put first.
bool put_decoration_first(SymbolRecord& s, int code, const std::string& text)
{
    SymbolDecorations& d = s.decorations;
    const int count = std::clamp(d.count, 0, static_cast<int>(d.codes.size()));
    // A fresh run keeps no more than that; one more would be lost.
    if (count >= max_decorations)
        return false;
    // The remove commands shorten codes and leave texts alone, so the two lists can differ in
    // length. Both are brought to count first; otherwise code i and text i would no longer belong
    // together after the insert.
    d.codes.resize(count);
    d.texts.resize(count);
    d.codes.insert(d.codes.begin(), code);
    d.texts.insert(d.texts.begin(), text);
    d.count = count + 1;
    return true;
}

// Works on the symbol where the selection starts, not where the caret stands. When the list is
// full the symbol is still untouched, so the early return needs no restore.
int add_decoration_at_selection(int code, const std::string& text)
{
    const int voice = CaretVoice();
    const int column = selection_column();
    if (!editable(voice, column))
        return 0;
    const auto before = copy_columns(voice, column, column);
    if (!put_decoration_first(voice_symbols[voice][column], code, text))
        return 0;
    return write_back(voice, column, column, before);
}

// Selection columns s (not below 0 when clamp) .. e of the caret voice.
bool selection_columns(int& s, int& e, bool clamp)
{
    if (!HasRangeSelection() || CaretVoice() < 0)
        return false;
    s = EditState.SelStart - offset();
    // SelEnd lies one past the last selected symbol: SelStart 5 and SelEnd 8 with offset 2 give
    // columns 3 to 5.
    e = EditState.SelEnd - offset() - 1;
    // A selection may begin in front of the voice's column 0. With clamp that part is skipped;
    // without it the whole selection is refused by the test below.
    if (clamp)
        s = std::max(s, 0);
    e = std::min(e, last_editable(CaretVoice()));
    return s >= 0 && e >= s;
}

// The position is the code: entry i has code i + 2, so moving or inserting a name changes the
// meaning of the codes after it.
const char* const builtin_decorations[] = {"!STACC!",   "!SLIDE!", "!EMBAR!", "!HOLD!", "!UPBOW!",
                                           "!DOWNBOW!", "!ROLL!",  "!TRILL!", "!HAT!",  "!ATT!",
                                           "!SEGNO!",   "!(!",     "!)!",     "!CODA!"};

}   // namespace

// ---- Engine restart, undo and redo ----------------------------------------------------------

int EngineRestart()
{
    if (!ScriptEditBuffer)
        return 0;
    // The run starts the engine's state afresh; the view that asked keeps its
    // mode, its caret and selection (the next layout clamps them to the
    // rows), and zoom and scroll, which are the view's own.
    const OutputMode mode = output_mode;
    EditStateRecord kept = EditState;
    const bool paged = mode == OutputMode::paged;
    const int ok =
        run_script(*ScriptEditBuffer, paged ? LineBreaking::as_formatted : LineBreaking::one_line) == script_run_ok;
    output_mode = mode;
    if (paged) {
        // What the screen-edit view goes back to from the page view.
        backup_symbol_tables();
    } else {
        for (int v = 0; v < voice_count; ++v)
            append_staff_end(v);
    }
    // The script may have lost voices, for example by an undo: with two voices left, a caret on
    // row 2 has no row any more and all its indices are cleared below.
    if (voice_count <= 0 || kept.EditRow >= voice_count)
        kept.EditRow = -1;
    kept.CaretHead = -1;
    if (kept.EditRow < 0)
        kept.CaretIndex = kept.CaretAnchor = kept.SelAnchor = kept.SelActive = kept.SelStart = kept.SelEnd = -1;
    // Assigned only after the run, which would overwrite anything set earlier. This happens for a
    // failed run too; only the return value tells the difference.
    EditState = kept;
    RequestRedraw(RedrawRequest::layout);
    return ok;
}

bool CanScoreUndo() { return ScriptEditBuffer && ScriptEditBuffer->CanUndo(); }
bool CanScoreRedo() { return ScriptEditBuffer && ScriptEditBuffer->CanRedo(); }

int ScoreUndo()
{
    if (!CanScoreUndo() || !ScriptEditBuffer->Undo())
        return 0;
    // The 1 returned below means that the script text was stepped back; the result of the run
    // itself is not passed on.
    EngineRestart();
    return 1;
}

int ScoreRedo()
{
    if (!CanScoreRedo() || !ScriptEditBuffer->Redo())
        return 0;
    EngineRestart();
    return 1;
}

// ---- Jianpu / staff ----------------------------------------------------------------------------

int key_tonic_shift(int count)
{
    // Indexed by count - 1, in letter steps from C: one sharp gives 4 (C up to G), two give 1 (D).
    // A tonic may be taken downwards, as with five sharps: -1, C down to B.
    static const int sharps[] = {4, 1, 5, 2, -1, 3, 1};
    static const int flats[] = {3, -1, 2, 5, 1, 4, -1};
    if (count >= 1 && count <= 7)
        return sharps[count - 1];
    // Three flats give index 2 and a shift of 2, C to E.
    if (count <= -1 && count >= -7)
        return flats[-count - 1];
    return 0;
}

bool key_alters_letter(int count, int pitch)
{
    // Letters A = 0 .. G = 6; sharps come in the order F C G D A E B, flats B E A D G C F.
    static const int sharp_order[] = {5, 2, 6, 3, 0, 4, 1};
    static const int flat_order[] = {1, 4, 0, 3, 6, 2, 5};
    // The remainder of a negative number is negative in C++, so 7 is added before the second one:
    // pitch -1 gives 6, letter G.
    const int letter = ((pitch % 7) + 7) % 7;
    // Cut to the table's length. A count of 0 leaves the loop without a turn, so it does not
    // matter that the flat table is picked for it.
    const int n = std::min(std::abs(count), 7);
    const int* order = count > 0 ? sharp_order : flat_order;
    for (int i = 0; i < n; ++i)
        if (order[i] == letter)
            return true;
    return false;
}

int convert_key_accidental(int accidental, int count, bool to_jianpu)
{
    // Accidental codes outside 0..5 would read past the maps, and without a signature there is
    // nothing to convert.
    if (accidental < 0 || accidental > 5 || count == 0)
        return accidental;
    static const int map_a[] = {0, 2, 3, 5, 1, 0};   // sharp keys to jianpu, flat keys to staff
    static const int map_b[] = {0, 4, 1, 2, 0, 3};   // flat keys to jianpu, sharp keys to staff
    // The same key uses one map on the way out and the other on the way back: in a sharp key 1
    // becomes 2 and returns to 1. Code 5 there becomes 0, and 0 stays 0 in both maps.
    const bool a = (count > 0) == to_jianpu;
    return a ? map_a[accidental] : map_b[accidental];
}

namespace {

// The signature refers to staff letters, so the test must see the staff pitch: before the shift
// towards jianpu, after it on the way back. In one sharp, staff pitch 5 (F) is converted and
// becomes 1; back, 1 + 4 is 5, again F.
void convert_pitch(int& pitch, int& accidental, int count, bool to_jianpu)
{
    const int t = key_tonic_shift(count);
    if (to_jianpu) {
        if (key_alters_letter(count, pitch))
            accidental = convert_key_accidental(accidental, count, true);
        pitch -= t;
    } else {
        pitch += t;
        if (key_alters_letter(count, pitch))
            accidental = convert_key_accidental(accidental, count, false);
    }
}

}   // namespace

int ShowCaretVoiceAs(int style)
{
    const int voice = CaretVoice();
    if (voice < 0 || (style != STYLE_STAFF && style != STYLE_JIANPU))
        return 0;
    VoiceRecord& record = voice_table[voice];
    if (record.style == STYLE_TAB)
        return 0;
    if (record.style == style)
        return EngineRestart();
    // The style lives in the voice's V: line; a voice without one could not
    // keep it, and its pitches would be moved for nothing.
    if (FindScriptLine(LINE_VOICE, record.id, 0, 0) < 0 || !ScriptEditBuffer)
        return 0;
    const bool to_jianpu = style == STYLE_JIANPU;
    // Starts with the voice's opening key and follows each key signature met, so notes after a key
    // change are converted by the new key.
    int count = record.key_start.signature;
    const int last = last_editable(voice);
    for (int c = 0; c <= last; ++c) {
        SymbolRecord& s = voice_symbols[voice][c];
        if (s.type == KEYSIG) {
            count = key_signature_of(s);
            continue;
        }
        if (s.type != NOTE)
            continue;
        for (int h = 0; h < s.head_count && h < static_cast<int>(s.heads.size()); ++h)
            convert_pitch(s.heads[h].pitch, s.heads[h].accidental, count, to_jianpu);
        for (int g = 0; g < s.grace.count && g < static_cast<int>(s.grace.pitches.size()) &&
             g < static_cast<int>(s.grace.accidentals.size());
             ++g)
            convert_pitch(s.grace.pitches[g], s.grace.accidentals[g], count, to_jianpu);
    }
    // Must be set before WriteVoiceLines, so that the V: line is written with the new style.
    record.style = style;
    BeginScriptUndoGroup();
    // The V: line goes first, and the symbols are written only if that worked. A voice without
    // editable symbols has last below 0 and needs no range write.
    const bool ok = WriteVoiceLines() && (last < 0 || WriteBackRange(voice, 0, last) == 1);
    EndScriptUndoGroup();
    EngineRestart();
    return ok ? 1 : 0;
}

// ---- Decorations -------------------------------------------------------------------------------

int decoration_code_of(std::string_view name)
{
    // The built-in names are compared with their exclamation marks: "!HOLD!" is entry 3 and gives
    // 5.
    for (int i = 0; i < 14; ++i)
        if (name == builtin_decorations[i])
            return i + 2;
    // Hotkey texts name user decorations as scripts write them ("!breath!"); the
    // records keep the bare name.
    std::string_view bare = name;
    if (bare.size() > 2 && bare.front() == '!' && bare.back() == '!')
        bare = bare.substr(1, bare.size() - 2);
    for (int i = 0; i < user_decoration_count && i < user_decoration_limit; ++i)
        if (bare == user_decorations[i].name)
            return 16 + i;
    return 0;
}

int DecorationChoiceAtSelection()
{
    const int voice = CaretVoice();
    const int column = selection_column();
    if (!editable(voice, column))
        return 0;
    const SymbolDecorations& d = voice_symbols[voice][column].decorations;
    return d.count > 0 && !d.codes.empty() ? d.codes[0] : 0;
}

int ApplyDecorationChoice(int code)
{
    // Code 1 is the choice to remove; this is why the codes of real decorations begin at 2.
    if (code == 1)
        return RemoveOneDecoration();
    const bool known =
        (code >= 2 && code <= 15) || (code >= 16 && code < 16 + std::min(user_decoration_count, user_decoration_limit));
    if (!known)
        return 0;
    return add_decoration_at_selection(code, "");
}

// Takes the end of the list while additions go to the front: adding 3 to a symbol with 5 gives 3,
// 5, and this command then takes the 5, not the newcomer.
int RemoveOneDecoration()
{
    const int voice = CaretVoice();
    const int column = selection_column();
    if (!editable(voice, column))
        return 0;
    SymbolRecord& s = voice_symbols[voice][column];
    if (s.decorations.count <= 0 || s.decorations.codes.empty())
        return 0;
    const auto before = copy_columns(voice, column, column);
    // The guards above leave at least one code, so count - 1 cannot fall below 0.
    const int count = std::min(s.decorations.count, static_cast<int>(s.decorations.codes.size()));
    s.decorations.codes.resize(count - 1);
    s.decorations.count = count - 1;
    return write_back(voice, column, column, before);
}

int RemoveAllDecorations()
{
    const int voice = CaretVoice();
    // Uses the caret, unlike the other decoration commands: with the anchor at 2 and the caret at
    // 6 the symbol at 6 is cleared.
    const int column = caret_column();
    if (!editable(voice, column))
        return 0;
    SymbolRecord& s = voice_symbols[voice][column];
    if (s.decorations.count <= 0)
        return 0;
    const auto before = copy_columns(voice, column, column);
    s.decorations.codes.clear();
    s.decorations.count = 0;
    return write_back(voice, column, column, before);
}

bool SelectionHasDecoration()
{
    const int voice = CaretVoice();
    const int column = selection_column();
    return editable(voice, column) && voice_symbols[voice][column].decorations.count > 0;
}

// The tags come in a fixed order and the free text last. Position 1, x offset 5, font F, size 12,
// no styles and text "rit." give "@dr@x'5'$f'F'$s'12'$in$bn$unrit.". Any position other than 1 to
// 3 writes no position tag.
std::string text_decoration_text(const TextDecoration& d)
{
    std::string t;
    if (d.position == 1)
        t += "@dr";
    else if (d.position == 2)
        t += "@dd";
    else if (d.position == 3)
        t += "@dl";
    if (d.x_offset != 0)
        t += "@x'" + std::to_string(d.x_offset) + "'";
    if (d.y_offset != 0)
        t += "@y'" + std::to_string(d.y_offset) + "'";
    t += "$f'" + d.font + "'";
    t += "$s'" + std::to_string(d.size) + "'";
    t += d.italic > 0 ? "$iy" : "$in";
    t += d.bold > 0 ? "$by" : "$bn";
    t += d.underline > 0 ? "$uy" : "$un";
    t += d.text;
    return t;
}

int ApplyTextDecoration(const TextDecoration& d) { return add_decoration_at_selection(500, text_decoration_text(d)); }

// Entries are matched by the display name, modifiers passed in, not by key code. An entry whose
// key is spelled differently from HotkeyDisplayName is not found.
const HotkeyEntry* HotkeyLookup(int virtual_key, bool shift, bool ctrl, bool alt)
{
    if (virtual_key <= 0)
        return nullptr;
    const std::string key = HotkeyDisplayName(virtual_key, shift, ctrl, alt);
    for (int i = 0; i < hotkey_count && i < hotkey_capacity; ++i)
        if (hotkey_table[i].key == key)
            return &hotkey_table[i];
    return nullptr;
}

int ApplyHotkey(const HotkeyEntry& entry)
{
    // The font decides how the entry's text is read: with a font it is free text to print, without
    // one it is the name of a decoration.
    if (!entry.font.empty()) {
        TextDecoration d;
        d.text = entry.text;
        d.font = entry.font;
        d.x_offset = entry.x_offset;
        d.y_offset = entry.y_offset;
        d.size = entry.size;
        d.position = entry.position;
        d.italic = entry.italic;
        d.bold = entry.bold;
        d.underline = entry.underline;
        return ApplyTextDecoration(d);
    }
    const int code = decoration_code_of(entry.text);
    // A name that no decoration has gives no code: the key does nothing.
    if (code == 0)
        return 0;
    return add_decoration_at_selection(code, "");
}

// ---- Hairpins and octaves ----------------------------------------------------------------------

bool RangeInPitchedVoice()
{
    return HasRangeSelection() && CaretVoice() >= 0 && voice_table[CaretVoice()].style != STYLE_TAB;
}

int AddHairpin(int kind)
{
    int s = 0, e = 0;
    if ((kind != 1 && kind != 2) || !RangeInPitchedVoice() || !selection_columns(s, e, true))
        return 0;
    const int voice = CaretVoice();
    auto& symbols = voice_symbols[voice];
    int first = -1, last = -1;
    // The ends are drawn in to notes: rest, note, bar, note in columns 3 to 6 give first 4 and
    // last 6.
    for (int c = s; c <= e && first < 0; ++c)
        if (symbols[c].type == NOTE)
            first = c;
    for (int c = e; c >= s && last < 0; --c)
        if (symbols[c].type == NOTE)
            last = c;
    if (first < 0 || last <= first)
        return 0;
    const auto before = copy_columns(voice, first, last);
    symbols[first].hairpin_start = kind;
    symbols[last].hairpin_end = kind;
    return write_back(voice, first, last, before);
}

bool SelectionHasHairpin()
{
    int s = 0, e = 0;
    // No clamping here: the mark must sit on the very first selected symbol, and a moved start
    // would test a different one. The two kinds are not compared.
    if (!selection_columns(s, e, false))
        return false;
    const auto& symbols = voice_symbols[CaretVoice()];
    return symbols[s].hairpin_start != 0 && symbols[e].hairpin_end != 0;
}

int RemoveHairpin()
{
    if (!SelectionHasHairpin())
        return 0;
    int s = 0, e = 0;
    // The result can be ignored because SelectionHasHairpin has just made the same call
    // successfully.
    selection_columns(s, e, false);
    const int voice = CaretVoice();
    const auto before = copy_columns(voice, s, e);
    voice_symbols[voice][s].hairpin_start = 0;
    voice_symbols[voice][e].hairpin_end = 0;
    return write_back(voice, s, e, before);
}

int ShiftSelectionOctave(int steps)
{
    int s = 0, e = 0;
    if (!RangeInPitchedVoice() || !selection_columns(s, e, true))
        return 0;
    const int voice = CaretVoice();
    const auto before = copy_columns(voice, s, e);
    bool any = false;
    for (int c = s; c <= e; ++c) {
        SymbolRecord& sym = voice_symbols[voice][c];
        if (sym.type != NOTE)
            continue;
        for (int h = 0; h < sym.head_count && h < static_cast<int>(sym.heads.size()); ++h)
            sym.heads[h].pitch += steps;
        any = true;
    }
    // A selection of rests and bars alone changes nothing and makes no undo step.
    return any ? write_back(voice, s, e, before) : 0;
}

// ---- Chords ------------------------------------------------------------------------------------

int ApplyChordToCaret(std::string_view name, bool show_diagram, const ChordShape* shape)
{
    const int voice = CaretVoice();
    const int column = caret_column();
    // No chord chosen is no insert: an empty name would erase the chord text
    // the note already has.
    if (name.find_first_not_of(" \t") == std::string_view::npos || !editable(voice, column))
        return 0;
    const auto before = copy_columns(voice, column, column);
    SymbolRecord& s = voice_symbols[voice][column];
    lorv::gbk_copy(s.text, sizeof s.text, lorv::gbk_cut(name, symbol_text_capacity - 1));
    // Tablature keeps the choice (2 a diagram, 1 the name as text); other
    // voices show chord names one way, the kind a run of the script gives.
    s.text_kind = voice_table[voice].style == STYLE_TAB ? (show_diagram ? 2 : 1) : 0;
    BeginScriptUndoGroup();
    // The symbol comes first, so a failed write adds no definition line. Both writes share the
    // group, and one undo takes them back together.
    int result = WriteBackRange(voice, column, column);
    if (result == 1 && shape && shape->name[0]) {
        ChordShape known;
        const std::string shape_name(ChordNameView(*shape));
        // The search goes by name alone: a name the score already defines keeps its shape, even if
        // the one passed here differs.
        if (!FindScoreChord(shape_name.c_str(), known)) {
            std::string line = "%%gchord ";
            AppendChordDefinition(line, *shape);
            // The chord joins the list in memory only once its line is in the script, which keeps
            // the two in agreement.
            if (InsertGchordLine(line))
                AppendScoreChord(*shape);
        }
    }
    EndScriptUndoGroup();
    if (result != 1) {
        voice_symbols[voice][column] = before[0];
        return 0;
    }
    RequestRedraw(RedrawRequest::layout);
    return 1;
}

// ---- Keyboard text entry -------------------------------------------------------------------------

int InsertTextAtCaret(std::string_view gbk_text)
{
    const int voice = CaretVoice();
    const int column = caret_column();
    // One column more than editable() allows: with symbol_count 5, column 4 is accepted, since
    // text may go in front of the last slot.
    if (voice < 0 || column < 0 || column > voice_table[voice].symbol_count - 1)
        return -1;
    BeginScriptUndoGroup();
    const int inserted = InsertScriptFragment(voice, column, gbk_text);
    EndScriptUndoGroup();
    if (inserted > 0)
        RequestRedraw(RedrawRequest::layout);
    return inserted;
}
