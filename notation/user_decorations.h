#pragma once
// User decorations ("default.dec": small drawings named in scripts between
// "!" signs) and decoration hotkeys ("default.acc": keys bound to text
// decorations), both in the program's folder.
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

struct UserDecoration {
    std::string name;                 // as written in scripts without the "!" signs
    std::vector<std::string> lines;   // drawing lines, each ending in "\n"
    int line_count = 0;               // lines.size(), 0..256
    int height = 0;                   // points, at least 1
    int width = 0;                    // points, at least 1
    int position = 0;                 // placement 0..7 relative to the note
    std::string description;          // shown by the decoration picker
};

constexpr int user_decoration_capacity = 256;
constexpr int user_decoration_line_limit = 256;
// Record i has decoration code 16 + i, and codes from 200 up are tablature
// marks, so no more than 184 records are ever kept.
constexpr int user_decoration_limit = 184;

extern UserDecoration user_decorations[user_decoration_capacity];
extern int user_decoration_count;

struct HotkeyEntry {
    std::string key;    // the key's display name
    std::string text;   // the decoration text the key inserts
    std::string font;   // font face of the text
    int x_offset = 0;
    int y_offset = 0;
    int size = 0;
    int position = 0;   // 0 above, 1 right ("@dr"), 2 below ("@dd"), 3 left ("@dl")
    int italic = 0;
    int bold = 0;
    int underline = 0;
};

constexpr int hotkey_capacity = 256;
extern HotkeyEntry hotkey_table[hotkey_capacity];
extern int hotkey_count;

// "default.dec" of the program's folder into user_decorations; count 0 when
// the file cannot be opened.
void load_user_decorations();
// Records up to "EOF", an empty line, the end of the input or the first
// malformed record. Lines may end in "\r\n" or "\n".
void read_user_decorations(std::istream& in);

// "default.acc" of the program's folder into hotkey_table; count 0 when the
// file cannot be opened.
void load_hotkeys();
void read_hotkeys(std::istream& in);
// Writes every entry that read_hotkeys would read back as it is; entries it
// would stop at (an empty or "EOF" key or text, an "EOF" font, a line break
// inside a field) are left out and reported on the console. Ends with "EOF".
void write_hotkeys(std::ostream& out);
// Replaces "default.acc" of the program's folder through a temporary file;
// false (and a console message) when it could not be written, the old file
// then stays. The saved file is read back by load_hotkeys.
bool save_hotkeys();

// Executes the record's drawing lines with (anchor_x, anchor_y) as origin.
void draw_user_decoration(const UserDecoration& decoration, float anchor_x, float anchor_y);

// The first word of text (up to a blank or a line break); text keeps the rest
// after that separator. Leading separators are skipped.
std::string split_first_word(std::string_view& text);
// The first word of text read as a float ("%f"); 0 when it is not a number.
float parse_float_word(std::string_view& text);
