#pragma once
// The grace-note group of a staff note: before it (style 1) or after it
// (style 0), with stems, beam, accidentals, ledger strokes and the small slur
// to the main note.
struct SymbolRecord;

// need and room are the note's spacing values of the line pass (unused by the
// placement itself, kept for the caller's signature).
void draw_grace_notes(float x, float need, float room, const SymbolRecord& note);

// A lone grace before its note stands this much further off than a group:
// its flag and slash reach 6 right of its head, into the main note's head.
constexpr float lone_grace_extra_room = 3;
