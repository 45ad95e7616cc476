#pragma once
// Keyboard and mouse input of screen editing, headless: keys move the caret,
// delete, insert notes, rests and bar lines, change the symbol before the
// caret (the 23 keys of EditHotKeys), apply decoration hotkeys and the
// numeric pad's palette keys; the mouse tools select (with drag selection and
// automatic scrolling), insert, modify, delete, and put the caret on a
// syllable. The window parts (caret, scrolling, capture, timers, palettes)
// are reached through ScoreInputHost, which the score view implements.
#include <string>
#include <string_view>

#include "editing/edit_hotkeys.h"

class ScoreInputHost {
public:
    virtual ~ScoreInputHost() = default;
    virtual void scroll_to_caret() = 0;   // ScrollToSymbol(EditRow, CaretIndex)
    virtual void update_caret() = 0;
    virtual void update_chord_panel() = 0;
    virtual void show_palettes(int style) = 0;   // the frame shows the palettes of a voice style
    virtual void palette_changed() = 0;          // EditToolState changed by a key
    virtual void begin_drag() = 0;               // capture the mouse, auto-scroll timer on
    virtual void end_drag() = 0;
    // The continuous line's horizontal offset (user units) and the window's width in them.
    virtual float offset_x() const = 0;
    virtual void set_offset_x(float x) = 0;
    virtual float visible_width() const = 0;
};

// Moves the caret to display index d of the caret row (CaretIndex, CaretAnchor
// and the selection collapsed there).
void MoveCaretTo(int d);
// A caret that stands before a beat piece of numbered notation (a part of
// the note before it, after a new layout) moves past the note's pieces.
void SkipBeatPieces();
// SelStart/SelEnd from the two ends, and the selection repainted.
void SetSelection(int row, int anchor, int active);

// One key press in screen editing. True when the key was consumed (nothing
// more may be done with it).
bool ScoreKeyDown(const VirtualKey& key, ScoreInputHost& host);
// One of the 23 editing actions (index into EditHotKeys) at the caret, as the
// key bound to it does with the insert tool. True when something changed.
bool ApplyEditKey(int index);

// Mouse, with the point in user units of the row hit (row -1: no row).
void ScoreLButtonDown(int row, float user_x, float user_y, bool shift, ScoreInputHost& host);
void ScoreMouseMove(float user_x, ScoreInputHost& host);
void ScoreLButtonUp(ScoreInputHost& host);
// The drag timer: the cursor left of (-1), right of (1) or inside (0) the window.
void ScoreAutoScroll(int side, ScoreInputHost& host);

// The keyboard popup's text after Enter: with an edit tool, script music
// inserted at the caret (the caret moves past it); with the lyrics tool on a
// syllable, syllables put before the caret note's. Returns the symbols
// inserted (1 for syllables set), 0 nothing, -1 refused.
int ApplyTextEntry(std::string_view gbk_text);

// The edit tool command (32949..32953): stored and made current.
void SetEditTool(int command);

// Wires the score view's input seams (score_view_input) to the above; called
// once at start-up.
void register_score_input();

class CNotarionView;
// Command 38777: the keyboard popup (made by score_input_services().keyboard_popup)
// opens under the caret as the view's child; nothing while one is open.
void OpenKeyboardPopup(CNotarionView& view);
// The popup's end (Enter with its text, or Esc): the text applied, the popup
// destroyed and forgotten.
void CloseKeyboardPopup(CNotarionView& view, bool enter, std::string_view gbk_text);
