#pragma once
// Decoration hotkeys as the hotkey dialog changes them: entries of
// hotkey_table appended and removed at once (the score view saves the table
// to "default.acc"), and the list the user decorations and built-in
// decorations form in the decoration picker.
#include <string>
#include <vector>

#include "notation/score.h"
#include "notation/user_decorations.h"

enum class HotkeyAssignResult {
    added,
    key_in_use,   // another entry has that key text: the table is unchanged
    table_full,   // hotkey_capacity entries
    no_key,       // no key pressed (virtual-key code 0)
    no_text,      // nothing to insert: such an entry would end the saved file early
};

// Appends entry with the key text of (virtual_key, shift, ctrl, alt); the
// entry's own key field is ignored.
HotkeyAssignResult assign_decoration_hotkey(HotkeyEntry entry, int virtual_key, bool shift, bool ctrl, bool alt);
// Removes entry index, later entries move up; false for an index outside the table.
bool delete_decoration_hotkey(int index);
// Key texts of the table in order (the dialog's list).
std::vector<std::string> decoration_hotkey_keys();

// The picker's entries: "delete decoration", the 14 built-in decorations
// (10 x 10 points, "!STACC!" .. "!CODA!") and every user decoration (its
// name between "!" signs); entry i (0-based) is decoration code i + 1.
std::vector<UserDecoration> decoration_picker_entries();
// The preview symbol: a quarter note (one head at step 0, length 48) with
// code as its one decoration (none for codes below 2).
SymbolRecord decoration_preview_symbol(int code);
