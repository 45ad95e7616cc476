#pragma once
// The decorations of a staff note, stacked one above the other, and the
// placing of free-text and user decorations that tablature shares.
#include <string>

struct SymbolRecord;

// A free-text decoration of the symbol at x: "@" codes place it right, below,
// left or (by default) above_y over the staff; "$" codes set its font over
// the jianpu font. Nothing is drawn while measuring.
// below_base, when given, is the base of a text placed below.
void draw_text_decoration(float x, const std::string& text, float above_y, const float* below_base = nullptr);
// The lowest y that the texts placed below the staff note reach, stacked one
// under the other as draw_note_decorations draws them; 0 without such texts.
float text_decorations_bottom(const SymbolRecord& note);
// User decoration code of the symbol at x, placed by its position (right,
// middle, left, or above from top, which then rises). Codes that name no
// loaded record are skipped; nothing is drawn while measuring.
void place_user_decoration(float x, const SymbolRecord& s, int code, float& top);

// Draws the decorations of the note at x (unless measuring); top_out receives
// the highest y they reached, -1000 when nothing was placed above. Returns 1.
int draw_note_decorations(float x, const SymbolRecord& note, float& top_out);
