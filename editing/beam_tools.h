#pragma once
// Beams of the selected symbols: one group, groups by the beat of the meter,
// no beams, a slur between the ends of the selection, or a tuplet mark.
//
// Columns are voice symbol indices; a range s..t means the symbols s..t - 1
// (t is the first column after the selection, as the score view passes it).
#include <vector>

#include "notation/score.h"

// The beat of a meter in 1/192 of a whole note: a dotted quarter (72) for 3/8
// and 6/8, else 192 / denominator. A denominator outside 1..192 gives 0 (no
// beat: the caller keeps the beat it had).
int beat_of_meter(int numerator, int denominator);

// Groups the NOTEs and RESTs first..last (inclusive) of symbols by the beat b
// (> 0); style is the voice's display style (staff voices keep rests at the
// ends of a group outside its beam). Nothing when first == last.
void GroupRun(std::vector<SymbolRecord>& symbols, int first, int last, int b, int style);

// Groups the runs of NOTEs and RESTs among columns from .. to - 1 of the voice
// by the beat of the meter in effect at from (meter changes inside the range
// change the beat). Memory only; symbols at to and later are not touched.
void GroupBeamsByMeter(int voice, int from, int to);

// One beam over the beamable symbols first..last (NOTE only in staff voices,
// NOTE and REST otherwise); other symbols between them break it. Memory only.
// Returns false (nothing changed) when the range holds no beamable symbol.
bool BeamSelection(int voice, int first, int last);

// NOTEs and RESTs of columns first..last stand alone. Memory only.
void clear_beams_in_range(int voice, int first, int last);

// The beam-tool command on the voice's selection s..t - 1 with the tool
// (32866..32874): changes the symbols and writes them back inside one undo
// group. Returns 1 when something was written, 0 when the tool did nothing,
// -1 when the write-back failed (memory is then restored).
int GroupNotes(int voice, int s, int t, int tool);
// GroupNotes on the caret row's range selection (EditState) with the beam
// palette's tool. The caller requests redraw state 2 on 1.
int OnGroupNotes();
