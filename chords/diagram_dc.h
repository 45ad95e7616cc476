#pragma once
// The chord diagram of the chord dialog, drawn with plain device-context
// calls: always four rows, dots or finger numbers, open and muted marks above.
#include "chords/chord_shape.h"
#include "platform/device_context.h"

struct ChordDiagramOptions {
    int show_fingers = 0;
    int show_marks = 0;   // open and muted strings
    int show_name = 0;
    int reserved = 0;        // kept by the dialog; the drawer does not read it
    float cell_height = 0;   // pixels
    float cell_width = 0;    // pixels
};

// (x, y) is the bottom-left corner of the grid in pixels. The context's
// selected objects and modes are as they were afterwards.
void DrawChordDiagramDC(lorv::DeviceContext& dc, int x, int y, const ChordShape& shape,
                        const ChordDiagramOptions& options);
