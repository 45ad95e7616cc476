#pragma once
// The screen editor's caret and selection, the palette choices, and the
// mapping between display indices of the continuous layout and symbol
// indices of a voice. Global: the hit tests, the edit operations, the
// drawing of the selection and the main frame all read them. They live
// beside the engine entry because every engine run and every new document
// resets them.
//
// Display rows: in screen editing every shown voice is one laid-out row
// (render/layout_geometry.h). A row begins with symbols that the layout adds,
// so display index d of row r is symbol index d - DisplayOffset(r) of the
// row's voice. All of EditState is in display indices.

struct EditStateRecord {
    int EditRow = -1;      // display row of the caret, -1 none
    int CaretIndex = 0;    // display index of the symbol the caret stands before
    int CaretAnchor = 0;   // anchor of a shift-click selection
    int SelAnchor = 0;     // the two ends of the selection as set
    int SelActive = 0;
    int SelStart = -1;                // min and max of the two ends; the selection is
    int SelEnd = -1;                  // the display indices SelStart .. SelEnd - 1
    int CaretHead = -1;               // head selected inside the caret's chord, -1 whole symbol
    int CaretLyricLine = 0;           // lyric line of a caret on a syllable
    int CaretInputKind = 0;           // 0 nothing, 1 staff, 2 jianpu, 3 tablature, 4 lyric syllable
    int EditTool = 0;                 // 0 select, 1 insert, 2 modify, 3 delete, 4 lyrics
    int CaretFromScriptPending = 0;   // set when screen editing is entered
};
extern EditStateRecord EditState;

// The fourteen palette choices (command identifiers, 0 nothing chosen).
struct EditToolStateRecord {
    int symbol_kind = 3;        // 2 note, 3 rest, 4 bar line, 11 grace note
    int beam_tool = 32866;      // 32866..32874
    int grace_tool = 0;         // 32809 or 32833 while the grace toggle is on
    int staff_dots = 0;         // 32827..32829
    int bar_option = 0;         // 32762, 32763
    int bar_type = 0;           // 32764..32770
    int accidental = 0;         // 32810..32814
    int note_value = 32800;     // 32790..32797 notes, 32798..32805 rests
    int jianpu_value = 32819;   // 32815..32821 whole .. 1/32
    int edit_tool = 32950;      // 32949..32953 select, insert, modify, delete, lyrics
    int octave = 32824;         // 32822..32826 two up .. two down
    int jianpu_dots = 0;        // 32830..32832
    int jianpu_note = 32788;    // 32781..32788 do .. si, rest
    int fret = 32840;           // 32840 right-hand pluck, then frets 0..24
};
extern EditToolStateRecord EditToolState;
void ResetEditToolState();

// The start values of EditState (the graphics layer's initialisation and
// every new document put them back).
void ResetEditState();

// Laid-out symbols of row minus the symbols of its voice; 0 for a row
// outside the layout.
int DisplayOffset(int row);
// The voice shown in row, -1 outside.
int EditRowVoice(int row);
// The caret row's voice, -1 when there is no caret row.
inline int CaretVoice() { return EditRowVoice(EditState.EditRow); }

inline bool HasRangeSelection()
{
    return EditState.EditRow >= 0 && EditState.SelStart >= 0 && EditState.SelEnd > EditState.SelStart;
}
inline bool HasHeadSelection()
{
    return EditState.EditRow >= 0 && EditState.CaretIndex >= 0 && EditState.CaretHead >= 0 && !HasRangeSelection();
}
