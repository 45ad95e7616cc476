// Insertion and modification at the screen caret from the palette choices.
#include "editing/palette_insert.h"

#include "editing/edit_ops.h"
#include "editing/edit_tool_state.h"
#include "editing/hit_tests.h"
#include "notation/score.h"

namespace {

using namespace palette_cmd;

// Both ends belong to the range, so a palette is described by its first and last identifier.
bool in(int value, int first, int last) { return value >= first && value <= last; }

// Strings of the tablature a click is read against.
constexpr int tab_click_strings = 6;

// Needs the bar tool as well as a bar type from the palette. Insertion and modification ask this
// first, so a chosen bar takes precedence over a grace note, a rest or a note.
bool bar_chosen()
{
    return EditToolState.symbol_kind == tool_kind_bar && in(EditToolState.bar_type, bar_type_first, bar_type_last);
}
bool grace_chosen() { return EditToolState.grace_tool != 0; }

// Whether the palette asks for a rest in a voice of this style.
bool rest_chosen(int style)
{
    // Numbered notation has the rest among its note choices; the other styles have a separate
    // range of rest values.
    if (style == STYLE_JIANPU)
        return EditToolState.jianpu_note == jianpu_rest;
    return in(EditToolState.note_value, rest_first, rest_last);
}

// Length of the chosen value (without dots) and the dot choice that goes with it.
int chosen_length(int style)
{
    return style == STYLE_JIANPU ? palette_jianpu_length(EditToolState.jianpu_value)
                                 : palette_note_length(EditToolState.note_value);
}
int chosen_dots(int style) { return style == STYLE_JIANPU ? EditToolState.jianpu_dots : EditToolState.staff_dots; }

// Pitch (string for tablature) and accidental (fret code) of a click.
struct ClickedHead {
    int pitch = 0, accidental = 0;
    bool valid = false;
};

// What y means depends on the style: a string for tablature, a staff step for staff notation, and
// nothing for numbered notation, whose pitch comes from the palette. Callers must test valid
// before using the rest.
ClickedHead clicked_head(int voice, float y)
{
    ClickedHead h;
    const int style = voice_table[voice].style;
    if (style == STYLE_TAB) {
        h.pitch = TabStringFromY(tab_click_strings, y);
        h.accidental = palette_fret_code(EditToolState.fret);
        // palette_fret_code gives 0 when no fret is chosen, so such a click yields no head.
        h.valid = h.accidental > 0;
    } else if (style == STYLE_JIANPU) {
        h.pitch = palette_jianpu_pitch(EditToolState.jianpu_note, EditToolState.octave);
        h.accidental = palette_accidental(EditToolState.accidental);
        h.valid = in(EditToolState.jianpu_note, jianpu_note_first, jianpu_note_last);
    } else {
        h.pitch = StepToPitch(voice, StaffStepFromY(y));
        h.accidental = palette_accidental(EditToolState.accidental);
        h.valid = true;
    }
    return h;
}

// Turns the caret's index in the displayed row into an index in voice_symbols by taking off the
// symbols the layout put in front. The result is negative when the caret stands among those, so
// callers have to check it.
int caret_column() { return EditState.CaretIndex - DisplayOffset(EditState.EditRow); }

// Writes the changed symbol; when the script cannot take it, memory gets the
// symbol as it was, so the two never part.
int write_back_one(int voice, int column, const SymbolRecord& before)
{
    // The caller has already changed the symbol in memory; the group makes its write to the script
    // one undo step.
    BeginScriptUndoGroup();
    const int result = WriteBackRange(voice, column, column);
    EndScriptUndoGroup();
    if (result == 1)
        return 1;
    // This works only if before was copied ahead of the first change to the symbol.
    voice_symbols[voice][column] = before;
    return 0;
}

// Sets the global current_voice before identify_note_head runs and leaves it set to this voice.
void settle_heads(int voice, SymbolRecord& s, int column)
{
    current_voice = voice;
    identify_note_head(s, column);
}

// A rest of a staff voice is outside every beam and ends the one before it,
// as a run of the script has it; the write-back settles beams of notes only.
void settle_staff_rest_beams(int voice, int column)
{
    auto& symbols = voice_symbols[voice];
    if (voice_table[voice].style != STYLE_STAFF || symbols[column].type != REST)
        return;
    // A rest between two beamed notes splits their beam: the note before it gets beam_end 1 and
    // the note after it beam_start 1. Both neighbours are bounds-checked, as the rest may be first
    // or last.
    symbols[column].beam_start = symbols[column].beam_end = 0;
    if (column > 0 && symbols[column - 1].type == NOTE)
        symbols[column - 1].beam_end = 1;
    if (column + 1 < voice_table[voice].symbol_count && symbols[column + 1].type == NOTE)
        symbols[column + 1].beam_start = 1;
}

}   // namespace

int palette_bar_kind(int bar_type) { return in(bar_type, bar_type_first, bar_type_last) ? bar_type - 32763 : 0; }

int palette_ending(int bar_option)
{
    return in(bar_option, bar_option_first, bar_option_last) ? bar_option - 32761 : 0;
}

int palette_note_length(int note_value)
{
    // Each step along the palette halves the length: 32790 is 192 and 32792 is 192 >> 2 = 48.
    // Rests count in the same way from rest_first.
    if (in(note_value, note_first, note_last))
        return whole_length >> (note_value - note_first);
    if (in(note_value, rest_first, rest_last))
        return whole_length >> (note_value - rest_first);
    return 0;
}

int palette_jianpu_length(int jianpu_value)
{
    // The long values fall by a quarter at a time (192, 144, 96, 48); from 32819 on each value
    // halves instead, starting with 48 >> 1 = 24.
    if (in(jianpu_value, jianpu_value_first, 32818))
        return whole_length - quarter_length * (jianpu_value - jianpu_value_first);
    if (in(jianpu_value, 32819, jianpu_value_last))
        return quarter_length >> (jianpu_value - 32818);
    return 0;
}

int palette_jianpu_pitch(int jianpu_note, int octave)
{
    if (!in(jianpu_note, jianpu_note_first, jianpu_note_last))
        return 0;
    // An octave outside the palette counts as the normal one. Lower identifiers are higher
    // octaves: do is 16 at 32824 and 16 + 7 = 23 at 32823.
    if (!in(octave, octave_first, octave_last))
        octave = 32824;
    return middle_c_pitch + (jianpu_note - jianpu_note_first) + 7 * (32824 - octave);
}

int palette_accidental(int accidental)
{
    return in(accidental, accidental_first, accidental_last) ? accidental - 32809 : 0;
}

int palette_fret_code(int fret)
{
    // The pluck has a code of its own, apart from the fret formula, so it is tested first. 0
    // stands for no choice.
    if (fret == pluck)
        return 217;
    return in(fret, fret_first, fret_last) ? fret - 32744 : 0;
}

// Takes the dot identifiers of both palettes, so callers needn't convert them. Multiplying before
// dividing keeps the precision: 48 with two dots is 336 / 4 = 84, and 3 with one dot is 9 / 2 = 4.
int apply_palette_dots(int length, int dots)
{
    // Dot factors 3/2, 7/4, 15/8 in integers: the truncation of the product.
    if (dots == staff_dot_first || dots == jianpu_dot_first)
        return length * 3 / 2;
    if (dots == staff_dot_first + 1 || dots == jianpu_dot_first + 1)
        return length * 7 / 4;
    if (dots == staff_dot_last || dots == jianpu_dot_last)
        return length * 15 / 8;
    return length;
}

int InsertNewSymbol(int voice, int column, const NewSymbol& n)
{
    // The last column is allowed because the new symbol goes in before it; going further would put
    // the symbol behind the staff end.
    if (voice < 0 || voice >= voice_count || column < 0 || column > voice_table[voice].symbol_count - 1)
        return 0;
    SymbolRecord s = symbol_template;
    s.type = n.type;
    if (n.type == BAR) {
        s.value_a = n.bar_kind;
        s.value_b = n.ending;
    } else if (n.type == NOTE || n.type == REST) {
        // A rest also gets a head, with pitch and accidental 0, to carry its length. A negative
        // result returns before the script or the voice is touched.
        if (AddOrUpdateHead(s, n.type == NOTE ? n.pitch : 0, n.length, n.type == NOTE ? n.accidental : 0) < 0)
            return 0;
        s.clef_offset = n.clef_offset;
        s.beam_start = s.beam_end = 1;
        settle_heads(voice, s, column);
    } else {
        return 0;
    }
    BeginScriptUndoGroup();
    const int result = InsertSymbol(voice, column, s);
    EndScriptUndoGroup();
    if (result < 0)
        return 0;
    // Uses the column InsertSymbol returned, not the one passed in, and runs after the insertion
    // because it changes the neighbours in the stored voice.
    settle_staff_rest_beams(voice, result);
    return 1;
}

// Tries the palette choices in a fixed order: bar line, grace note, then rest or note. A grace
// note is added to the note at the caret in place; the others are new symbols and go through
// InsertNewSymbol. The x of the click is not used.
int InsertAtCaret(float, float y)
{
    const int voice = CaretVoice();
    const int column = caret_column();
    // Before the staff end at the latest; never inside the symbols the layout put before the voice's own.
    if (voice < 0 || column < 0 || column > voice_table[voice].symbol_count - 1)
        return 0;
    const int style = voice_table[voice].style;
    std::vector<SymbolRecord>& symbols = voice_symbols[voice];

    if (bar_chosen()) {
        NewSymbol bar;
        bar.type = BAR;
        bar.bar_kind = palette_bar_kind(EditToolState.bar_type);
        bar.ending = palette_ending(EditToolState.bar_option);
        return InsertNewSymbol(voice, column, bar);
    }

    if (grace_chosen()) {
        // A grace note needs an existing note to hang on, so the limit is one column less than for
        // inserting and the staff end is left out.
        if (column > voice_table[voice].symbol_count - 2 || symbols[column].type != NOTE)
            return 0;
        const ClickedHead head = clicked_head(voice, y);
        SymbolRecord& s = symbols[column];
        const SymbolRecord before = s;
        // A fresh run keeps no more graces than that; one more would be lost.
        if (!head.valid || s.grace.count >= max_grace_notes)
            return 0;
        // The three lists must stay as long as count, so all are resized to k before the last slot
        // is filled.
        const int k = s.grace.count + 1;
        s.grace.count = k;
        s.grace.pitches.resize(k, 0);
        s.grace.accidentals.resize(k, 0);
        s.grace.ties.resize(k, 0);
        s.grace.style = 1;
        s.grace.pitches[k - 1] = head.pitch;
        s.grace.accidentals[k - 1] = head.accidental;
        return write_back_one(voice, column, before);
    }

    const bool rest = rest_chosen(style);
    int length = chosen_length(style);
    if (length <= 0)
        return 0;
    ClickedHead head;
    if (rest) {
        length = apply_palette_dots(length, chosen_dots(style));
    } else {
        // A note longer than a quarter takes no dot here, while a rest does: a length of 96 with
        // one dot stays 96 as a note and becomes 144 as a rest.
        if (length <= quarter_length)
            length = apply_palette_dots(length, chosen_dots(style));
        head = clicked_head(voice, y);
        if (!head.valid)
            return 0;
    }
    NewSymbol n;
    n.type = rest ? REST : NOTE;
    n.length = length;
    if (!rest) {
        n.pitch = head.pitch;
        n.accidental = head.accidental;
        // Only a note needs the clef offset; it comes from the clef in force before the caret in
        // the displayed row.
        n.clef_offset = clef_offset_for(ClefBeforeIndex(EditState.EditRow, EditState.CaretIndex));
    }
    return InsertNewSymbol(voice, column, n);
}

// Changes the symbol at the caret in place and hands it to write_back_one, which restores the old
// copy on failure. The staff end is out of range, and key and time signatures are refused whatever
// tool is chosen.
int ModifyAtCaret(float, float y)
{
    const int voice = CaretVoice();
    const int column = caret_column();
    if (voice < 0 || column < 0 || column > voice_table[voice].symbol_count - 2)
        return 0;
    SymbolRecord& s = voice_symbols[voice][column];
    const SymbolRecord before = s;
    if (s.type == KEYSIG || s.type == TIMESIG)
        return 0;
    const int style = voice_table[voice].style;

    if (bar_chosen()) {
        if (s.type != BAR)
            return 0;
        s.value_a = palette_bar_kind(EditToolState.bar_type);
        s.value_b = palette_ending(EditToolState.bar_option);
        return write_back_one(voice, column, before);
    }
    if (grace_chosen()) {
        const ClickedHead head = clicked_head(voice, y);
        if (s.type != NOTE || !head.valid)
            return 0;
        // Replaces all graces of the note with this single one, whereas insertion appends.
        s.grace.count = 1;
        s.grace.style = 1;
        s.grace.pitches = {head.pitch};
        s.grace.accidentals = {head.accidental};
        s.grace.ties = {0};
        return write_back_one(voice, column, before);
    }
    // Notes and rests change into each other; a bar line may become either.
    // Other symbols (clefs, texts, the staff end) have meaning for what
    // follows them and stay.
    if (s.type != NOTE && s.type != REST && s.type != BAR)
        return 0;
    const int length = apply_palette_dots(chosen_length(style), chosen_dots(style));
    if (length <= 0)
        return 0;
    // Empties the symbol before it changes type, so no old head survives beside the new one. Both
    // beam flags at 1 leave it outside any beam.
    auto make_blank = [&s](int type) {
        s.type = type;
        s.heads.clear();
        s.head_count = 0;
        s.length = 0;
        s.beam_start = 1;
        s.beam_end = 1;
    };
    if (rest_chosen(style)) {
        make_blank(REST);
        AddOrUpdateHead(s, 0, length, 0);
    } else {
        const ClickedHead head = clicked_head(voice, y);
        // Checked before make_blank, so an invalid click returns with the symbol in memory
        // unchanged.
        if (!head.valid)
            return 0;
        if (s.type == NOTE) {
            // An existing note keeps its own length; the chosen length serves only a rest or bar
            // line that turns into a note.
            AddOrUpdateHead(s, head.pitch, s.length, head.accidental);
        } else {
            make_blank(NOTE);
            s.voice = voice;
            AddOrUpdateHead(s, head.pitch, length, head.accidental);
        }
    }
    settle_heads(voice, s, column);
    if (!write_back_one(voice, column, before))
        return 0;
    // Comes after a successful write only; on failure the old symbol is back and its neighbours'
    // beams must stay as they were.
    settle_staff_rest_beams(voice, column);
    return 1;
}
