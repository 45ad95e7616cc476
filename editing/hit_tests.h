#pragma once
// Hit tests and screen geometry of the screen editor: which display row a
// device point is in, before which symbol a click puts the caret, which head,
// string or syllable was hit, what pitch or string a height means, and where
// the caret and the selection are drawn. They read the stored continuous
// layout (render/layout_geometry.h) and EditState; user positions are points
// of the graphics layer, device positions window pixels at the layer's zoom
// and offsets. Every read is bounded by the row's laid-out symbols and the
// symbol's heads, so a stale caret after an undo reads nothing outside them.

// Device <-> user units under the translation at which row was drawn.
void RowDeviceToUser(int row, int device_x, int device_y, float& user_x, float& user_y);
void RowUserToDevice(int row, float user_x, float user_y, int& device_x, int& device_y);

// The first row whose band holds device y, -1 when none.
int HitTestRow(int device_y);

// Display index before which a click at user x puts the caret; a clef and
// the key signatures after it count as one place. -1 left of every place.
int SymbolAtX(int row, float user_x);

struct CaretRect {
    int x = 0, y = 0, height = 0;   // device pixels; y is the top
};
// Caret before display index (height of the staff, or of five tablature
// string gaps). False for an index outside the row.
bool SymbolCaretRect(int row, int index, CaretRect& out);
// Caret on the syllable of lyric line under display index.
bool LyricCaretRect(int row, int index, int lyric_line, CaretRect& out);

// The x span of the symbol with its syllable of lyric_line.
void SyllableExtent(int row, int index, int lyric_line, float& left, float& right);
// The syllable under a click: display index and lyric line.
bool HitTestSyllable(int row, float user_x, float user_y, int& index, int& lyric_line);

// Head of the chord at display index under a user point, -1 none. A head is
// an index into the symbol's heads, in every style: the head the selection
// shows and DeleteHead and LinkHeads act on (a jianpu digit's stacking level
// is mapped to it).
int HitTestStaffHead(int row, int index, float user_x, float user_y);
int HitTestJianpuHead(int row, int index, float user_x, float user_y);
int HitTestTabHead(int row, int index, float user_x, float user_y);
// EditState.CaretHead from the head under the point, by the voice's style.
void SelectHeadAt(int row, int index, float user_x, float user_y);

// Tablature string (1 top .. n bottom) at user y.
int TabStringFromY(int string_count, float user_y);
// Diatonic step of a staff click at user y (0 = the bottom line).
int StaffStepFromY(float user_y);
// Pitch of step in voice under its current clef.
int StepToPitch(int voice, int step);

// The selection's and the head selection's rectangles in device pixels
// (inclusive corners); all zero when there is none.
struct DeviceBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const DeviceBox&, const DeviceBox&) = default;
};
DeviceBox RangeSelectionRect();
DeviceBox HeadSelectionRect();

// After a new layout (an engine run, an undo that removed symbols or voices):
// EditState made to point inside the rows again. A caret row that is gone
// becomes no caret; indexes are cut to the row, a head that is gone to the
// whole symbol, a selection that no longer fits is dropped.
void ClampEditStateToLayout();
