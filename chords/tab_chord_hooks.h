#pragma once
// Start-up wiring of the chord lists into the tablature: the pitched copy of a
// tablature voice reads the frets of the chord named above its "x" frets, and
// the tablature drawing shows a known plain chord name as its diagram.

void register_tab_chord_hooks();
