// The screen-editing keys, "key.def", and virtual-key codes of Qt key presses.
#include "editing/edit_hotkeys.h"

#include <QKeyEvent>

#include "platform/profile_file.h"
#include "platform/program_folder.h"

// Holds the bindings of the editing actions in one shared array and converts a key between its
// forms. A Qt key press becomes a VirtualKey, which is packed into an integer that can be stored
// in the profile file, shown as text or compared with the array. Reading returns a new array and
// leaves the shared one alone, so a caller has to assign the result before lookups can find those
// keys. Decoration hotkeys use a separate text form built from the same virtual-key codes.
std::array<int, edit_hotkey_count> EditHotKeys{};

const std::array<EditHotKeyControl, edit_hotkey_count> edit_hotkey_controls = {{
    {0, 1233, "Do", "音符"},      {1, 1234, "Re", "音符"},      {2, 1235, "Mi", "音符"},
    {3, 1236, "Fa", "音符"},      {4, 1237, "So", "音符"},      {5, 1238, "La", "音符"},
    {6, 1239, "Xi", "音符"},      {7, 1240, "休止符", "音符"},  {20, 1256, "小节线 |", "音符"},
    {8, 1246, "＃", "升降号"},    {9, 1249, "x", "升降号"},     {10, 1248, "b", "升降号"},
    {11, 1247, "bb", "升降号"},   {12, 1250, "还原", "升降号"}, {13, 1251, "删除", "升降号"},
    {14, 1252, "升八度", "音高"}, {15, 1253, "降八度", "音高"}, {16, 1254, "升一度", "音高"},
    {17, 1255, "降一度", "音高"}, {18, 1244, "增加", "付点"},   {19, 1245, "减少", "付点"},
    {21, 1242, "增加", "音长"},   {22, 1243, "减少", "音长"},
}};

namespace {
constexpr const char* hotkey_section = "Lorv";
std::string entry_name(int i) { return "Key" + std::to_string(i); }
}   // namespace

std::array<int, edit_hotkey_count> read_edit_hotkeys(const std::string& gbk_path)
{
    lorv::ProfileFile file(gbk_path, true);
    std::array<int, edit_hotkey_count> keys{};
    for (int i = 0; i < edit_hotkey_count; ++i) {
        int value = file.ReadInt(entry_name(i), 0);
        // Earlier versions of the key dialog stored cursor keys with the
        // extended-key flag, which no key press matches.
        if (value >> 8 == hotkey_ext)
            value &= 0xFF;
        keys[static_cast<std::size_t>(i)] = value;
    }
    return keys;
}

bool write_edit_hotkeys(const std::string& gbk_path, const std::array<int, edit_hotkey_count>& keys)
{
    lorv::ProfileFile file(gbk_path, true);
    bool ok = true;
    // The &= does not short-circuit: after a failed entry the remaining ones are still attempted,
    // and the result stays false.
    for (int i = 0; i < edit_hotkey_count; ++i)
        ok &= file.WriteInt(entry_name(i), keys[static_cast<std::size_t>(i)], hotkey_section);
    return ok;
}

std::string edit_hotkey_file_path() { return lorv::program_folder() + "key.def"; }

int edit_hotkey_index(int code)
{
    // Unbound actions hold 0, so without this test a key with no code would match the first
    // unbound action.
    if (code <= 0)
        return -1;
    // The whole stored value is compared, flags included: 0x41 matches a plain A but not 0x141,
    // which is Shift+A. If two actions share a key, the lower index wins.
    for (int i = 0; i < edit_hotkey_count; ++i)
        if (EditHotKeys[static_cast<std::size_t>(i)] == code)
            return i;
    return -1;
}

VirtualKey virtual_key_of(const QKeyEvent& event)
{
    VirtualKey k;
    const Qt::KeyboardModifiers mods = event.modifiers();
    k.shift = mods & Qt::ShiftModifier;
    k.ctrl = mods & Qt::ControlModifier;
    k.alt = mods & Qt::AltModifier;
    const bool keypad = mods & Qt::KeypadModifier;
    const int key = event.key();
    if (keypad) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9) {
            k.code = vk::numpad0 + (key - Qt::Key_0);
            return k;
        }
        switch (key) {
        case Qt::Key_Asterisk:
            k.code = vk::multiply;
            return k;
        case Qt::Key_Plus:
            k.code = vk::add;
            return k;
        case Qt::Key_Minus:
            k.code = vk::subtract;
            return k;
        case Qt::Key_Period:
        case Qt::Key_Comma:
            k.code = vk::decimal;
            return k;
        case Qt::Key_Slash:
            k.code = vk::divide;
            return k;
        case Qt::Key_Enter:
        case Qt::Key_Return:
            k.code = vk::enter;
            k.extended = true;
            return k;
        default:
            break;
        }
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        k.code = 0x41 + (key - Qt::Key_A);
        return k;
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        k.code = 0x30 + (key - Qt::Key_0);
        return k;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        k.code = vk::f1 + (key - Qt::Key_F1);
        return k;
    }
    struct Pair {
        int qt, code;
        bool extended;
    };
    // The shifted signs of a US keyboard give their key's code.
    // clang-format off
    static const Pair table[] = {
        {Qt::Key_Backspace, vk::back, false}, {Qt::Key_Tab, vk::tab, false}, {Qt::Key_Backtab, vk::tab, false},
        {Qt::Key_Return, vk::enter, false}, {Qt::Key_Enter, vk::enter, true}, {Qt::Key_Escape, vk::escape, false},
        {Qt::Key_Space, vk::space, false}, {Qt::Key_PageUp, vk::prior, true}, {Qt::Key_PageDown, vk::next, true},
        {Qt::Key_End, vk::end, true}, {Qt::Key_Home, vk::home, true}, {Qt::Key_Left, vk::left, true},
        {Qt::Key_Up, vk::up, true}, {Qt::Key_Right, vk::right, true}, {Qt::Key_Down, vk::down, true},
        {Qt::Key_Insert, vk::insert, true}, {Qt::Key_Delete, vk::del, true},
        {Qt::Key_Exclam, 0x31, false}, {Qt::Key_At, 0x32, false}, {Qt::Key_NumberSign, 0x33, false},
        {Qt::Key_Dollar, 0x34, false}, {Qt::Key_Percent, 0x35, false}, {Qt::Key_AsciiCircum, 0x36, false},
        {Qt::Key_Ampersand, 0x37, false}, {Qt::Key_Asterisk, 0x38, false}, {Qt::Key_ParenLeft, 0x39, false},
        {Qt::Key_ParenRight, 0x30, false},
        {Qt::Key_Semicolon, 0xBA, false}, {Qt::Key_Colon, 0xBA, false}, {Qt::Key_Equal, 0xBB, false},
        {Qt::Key_Plus, 0xBB, false}, {Qt::Key_Comma, 0xBC, false}, {Qt::Key_Less, 0xBC, false},
        {Qt::Key_Minus, 0xBD, false}, {Qt::Key_Underscore, 0xBD, false}, {Qt::Key_Period, 0xBE, false},
        {Qt::Key_Greater, 0xBE, false}, {Qt::Key_Slash, 0xBF, false}, {Qt::Key_Question, 0xBF, false},
        {Qt::Key_QuoteLeft, 0xC0, false}, {Qt::Key_AsciiTilde, 0xC0, false}, {Qt::Key_BracketLeft, 0xDB, false},
        {Qt::Key_BraceLeft, 0xDB, false}, {Qt::Key_Backslash, 0xDC, false}, {Qt::Key_Bar, 0xDC, false},
        {Qt::Key_BracketRight, 0xDD, false}, {Qt::Key_BraceRight, 0xDD, false}, {Qt::Key_Apostrophe, 0xDE, false},
        {Qt::Key_QuoteDbl, 0xDE, false},
        // clang-format on
    };
    for (const Pair& p : table)
        if (p.qt == key) {
            k.code = p.code;
            k.extended = p.extended;
            if (key == Qt::Key_Backtab)
                k.shift = true;
            return k;
        }
    return k;
}

int hotkey_value_of(const VirtualKey& key)
{
    if (key.code <= 0)
        return 0;
    const int flags = (key.shift ? hotkey_shift : 0) | (key.ctrl ? hotkey_ctrl : 0) | (key.alt ? hotkey_alt : 0) |
        (key.extended ? hotkey_ext : 0);
    return (key.code & 0xFF) | flags << 8;
}

std::string hotkey_value_text(int value)
{
    if (value <= 0)
        return {};
    const int code = value & 0xFF;
    const int flags = value >> 8 & 0xFF;
    std::string text;
    if (flags & hotkey_ctrl)
        text += "Ctrl+";
    if (flags & hotkey_shift)
        text += "Shift+";
    if (flags & hotkey_alt)
        text += "Alt+";
    if ((code >= 0x30 && code <= 0x39) || (code >= 0x41 && code <= 0x5A))
        text += static_cast<char>(code);
    else if (code >= vk::numpad0 && code <= vk::numpad0 + 9)
        text += "Num " + std::to_string(code - vk::numpad0);
    else if (code >= vk::f1 && code < vk::f1 + 24)
        text += "F" + std::to_string(code - vk::f1 + 1);
    else {
        static const struct {
            int code;
            const char* name;
        } names[] = {{vk::back, "Backspace"},
                     {vk::tab, "Tab"},
                     {vk::enter, "Enter"},
                     {vk::escape, "Esc"},
                     // clang-format off
                     {vk::space, "Space"},    {vk::prior, "Page Up"}, {vk::next, "Page Down"}, {vk::end, "End"},
                     {vk::home, "Home"},      {vk::left, "Left"},     {vk::up, "Up"},          {vk::right, "Right"},
                     {vk::down, "Down"},      {vk::insert, "Insert"}, {vk::del, "Delete"},     {vk::multiply, "Num *"},
                     {vk::add, "Num +"},      {vk::subtract, "Num -"}, {vk::decimal, "Num Del"}, {vk::divide, "Num /"},
                     {0xBA, ";"}, {0xBB, "="}, {0xBC, ","}, {0xBD, "-"}, {0xBE, "."}, {0xBF, "/"}, {0xC0, "`"},
                     {0xDB, "["}, {0xDC, "\\"}, {0xDD, "]"}, {0xDE, "'"}};
        // clang-format on
        std::string name = "0x" + std::to_string(code);
        for (const auto& n : names)
            if (n.code == code)
                name = n.name;
        text += name;
    }
    return text;
}

std::string HotkeyDisplayName(int virtual_key, bool shift, bool ctrl, bool alt)
{
    const char* prefix = "";
    // Larger combinations are tested before their parts; with ctrl tested first, Ctrl+Alt would
    // lose its Alt.
    if (ctrl && alt && shift)
        prefix = "Ctrl+Alt+Shift";
    else if (ctrl && alt)
        prefix = "Ctrl+Alt";
    else if (ctrl && shift)
        prefix = "Ctrl+Shift";
    else if (ctrl)
        prefix = "Ctrl";
    else if (alt && shift)
        prefix = "Alt+Shift";
    else if (alt)
        prefix = "Alt";
    else if (shift)
        prefix = "Shift";
    std::string text = prefix;
    // The separator is added even when the prefix is empty, so a plain A gives " + A" and Ctrl+A
    // gives "Ctrl + A". Stored texts are matched in this form, so a change in spacing would stop
    // existing entries from being found.
    text += " + ";
    text += static_cast<char>(virtual_key & 0xFF);
    return text;
}
