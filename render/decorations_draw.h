#pragma once
// The decorations of a staff note, stacked one above the other.
struct SymbolRecord;

// Draws the decorations of the note at x (unless measuring); top_out receives
// the highest y they reached, -1000 when nothing was placed above. Returns 1.
int draw_note_decorations(float x, const SymbolRecord& note, float& top_out);
