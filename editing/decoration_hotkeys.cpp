/*
 * Appends to and removes from the shared hotkey table, and builds the rows and preview note of the
 * decoration picker. The table stays packed: entries in use fill the slots below hotkey_count, so
 * adding writes at the count and deleting closes the gap. Each function clamps the shared count it
 * reads before touching an array, so a bad count cannot index outside it.
 */
#include "editing/decoration_hotkeys.h"

#include <algorithm>

#include "editing/edit_hotkeys.h"

HotkeyAssignResult assign_decoration_hotkey(HotkeyEntry entry, int virtual_key, bool shift, bool ctrl, bool alt)
{
    if (virtual_key <= 0)
        return HotkeyAssignResult::no_key;
    // An empty text is where the file reader stops: every later key would be
    // lost at the next start.
    if (entry.text.empty())
        return HotkeyAssignResult::no_text;
    // Duplicates are found by comparing this display text, so it must be formed before the search.
    entry.key = HotkeyDisplayName(virtual_key, shift, ctrl, alt);
    const int count = std::clamp(hotkey_count, 0, hotkey_capacity);
    // Searched before the capacity check, so a taken key reports key_in_use even when the table is
    // full.
    for (int i = 0; i < count; ++i)
        if (hotkey_table[i].key == entry.key)
            return HotkeyAssignResult::key_in_use;
    if (count >= hotkey_capacity)
        return HotkeyAssignResult::table_full;
    hotkey_table[count] = std::move(entry);
    hotkey_count = count + 1;
    return HotkeyAssignResult::added;
}

bool delete_decoration_hotkey(int index)
{
    const int count = std::clamp(hotkey_count, 0, hotkey_capacity);
    if (index < 0 || index >= count)
        return false;
    // With 5 entries and index 1, entries 2 to 4 move to 1 to 3, slot 4 is cleared and the count
    // becomes 4.
    std::move(hotkey_table + index + 1, hotkey_table + count, hotkey_table + index);
    hotkey_table[count - 1] = HotkeyEntry{};
    hotkey_count = count - 1;
    return true;
}

std::vector<std::string> decoration_hotkey_keys()
{
    std::vector<std::string> keys;
    const int count = std::clamp(hotkey_count, 0, hotkey_capacity);
    for (int i = 0; i < count; ++i)
        keys.push_back(hotkey_table[i].key);
    return keys;
}

std::vector<UserDecoration> decoration_picker_entries()
{
    // Order matters: a picker number is the row's position plus one, so these 14 take 2 to 15 and
    // user decorations start at 16.
    static const char* const builtin[] = {"!STACC!", "!SLIDE!", "!EMBAR!", "!HOLD!",  "!UPBOW!", "!DOWNBOW!", "!ROLL!",
                                          "!TRILL!", "!HAT!",   "!ATT!",   "!SEGNO!", "!(!",     "!)!",       "!CODA!"};
    std::vector<UserDecoration> entries;
    UserDecoration remove;
    remove.name = "delete decoration";
    remove.description = "delete decoration";
    entries.push_back(remove);
    for (const char* name : builtin) {
        UserDecoration d;
        d.name = name;
        d.height = 10;
        d.width = 10;
        entries.push_back(d);
    }
    const int count = std::clamp(user_decoration_count, 0, user_decoration_limit);
    // Named as scripts and hotkeys write them, between "!" signs.
    for (int i = 0; i < count; ++i) {
        entries.push_back(user_decorations[i]);
        entries.back().name = "!" + user_decorations[i].name + "!";
    }
    return entries;
}

SymbolRecord decoration_preview_symbol(int code)
{
    SymbolRecord s;
    s.type = NOTE;
    NoteHead head;
    head.pitch = 0;
    head.length = quarter_length;
    s.heads.push_back(head);
    s.head_count = 1;
    s.length = quarter_length;
    s.dots = 0;
    // Code 1 is the delete row, so it and anything lower preview a bare quarter note.
    if (code >= 2) {
        s.decorations.count = 1;
        s.decorations.codes.push_back(code);
        // An empty text keeps texts the same length as codes.
        s.decorations.texts.emplace_back();
    }
    return s;
}
