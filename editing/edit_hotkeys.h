#pragma once
// The 23 screen-editing keys (note names, rest, accidentals, octave and step
// moves, dots, bar line, note length) and their file "key.def" in the
// program's folder; the platform's virtual-key codes of Qt key presses, by
// which the keys are stored and matched.
//
// A stored value is a hotkey control's value: the virtual-key code in the low
// byte, the modifier flags (shift 1, ctrl 2, alt 4, extended 8) in the next;
// 0 = no key. The score view matches plain keys only, so a value with
// modifier flags never triggers.
#include <array>
#include <string>

class QKeyEvent;

constexpr int edit_hotkey_count = 23;
extern std::array<int, edit_hotkey_count> EditHotKeys;

// Actions by index.
namespace edit_key {
constexpr int note_do = 0;   // .. note_xi = 6
constexpr int note_xi = 6;
constexpr int rest = 7;
constexpr int sharp = 8, double_sharp = 9, flat = 10, double_flat = 11, natural = 12, no_accidental = 13;
constexpr int octave_up = 14, octave_down = 15, step_up = 16, step_down = 17;
constexpr int more_dots = 18, fewer_dots = 19;
constexpr int bar_line = 20;
constexpr int longer = 21, shorter = 22;
}   // namespace edit_key

// Reads "Key0".."Key22" of section "Lorv" from the profile file at path
// (GBK); a missing file or entry gives 0.
std::array<int, edit_hotkey_count> read_edit_hotkeys(const std::string& gbk_path);
// Writes the 23 entries into that file ("Key<i>=<value>" in index order).
// False when the file could not be written.
bool write_edit_hotkeys(const std::string& gbk_path, const std::array<int, edit_hotkey_count>& keys);
// "key.def" of the program's folder.
std::string edit_hotkey_file_path();

// The index of the action bound to plain key vk, -1 when none (vk 0 never
// matches).
int edit_hotkey_index(int vk);

// One control of the hotkey dialog, in the order the dialog shows them.
struct EditHotKeyControl {
    int index;           // into EditHotKeys
    int control_id;      // dialog control
    const char* label;   // UTF-8
    const char* group;   // UTF-8 group caption
};
extern const std::array<EditHotKeyControl, edit_hotkey_count> edit_hotkey_controls;

// ---- Virtual keys ---------------------------------------------------------------------
namespace vk {
constexpr int back = 0x08, tab = 0x09, enter = 0x0D, shift = 0x10, control = 0x11, menu = 0x12, escape = 0x1B,
              space = 0x20, prior = 0x21, next = 0x22, end = 0x23, home = 0x24, left = 0x25, up = 0x26, right = 0x27,
              down = 0x28, insert = 0x2D, del = 0x2E, numpad0 = 0x60, multiply = 0x6A, add = 0x6B, subtract = 0x6D,
              decimal = 0x6E, divide = 0x6F, f1 = 0x70;
}   // namespace vk
constexpr int hotkey_shift = 1, hotkey_ctrl = 2, hotkey_alt = 4, hotkey_ext = 8;

struct VirtualKey {
    int code = 0;            // 0: a key without a virtual-key code (or a modifier alone)
    bool extended = false;   // the numeric pad's Enter, the cursor block, ...
    bool shift = false, ctrl = false, alt = false;
};
VirtualKey virtual_key_of(const QKeyEvent& event);
// The hotkey control value of a key press (code | modifier flags << 8).
int hotkey_value_of(const VirtualKey& key);
// The text shown for a hotkey value in the dialog ("Ctrl+A", "F5", "Num 1").
std::string hotkey_value_text(int value);

// The key text decoration hotkeys are stored and found by: the modifier
// prefix ("Ctrl+Alt+Shift", "Ctrl+Alt", "Ctrl+Shift", "Ctrl", "Alt+Shift",
// "Alt", "Shift" or nothing), " + ", and the key code as one character.
std::string HotkeyDisplayName(int virtual_key, bool shift, bool ctrl, bool alt);
