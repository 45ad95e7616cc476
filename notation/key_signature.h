#pragma once
// The key signature a KEYSIG symbol leaves in force, for every reader of the
// symbols (the layout's line starts, playback, export and the edit commands).
#include "notation/score.h"

// Sharps positive, flats negative, -7..7. A change to fewer accidentals of
// the same kind is one KEYSIG whose accidentals from its first natural
// (value_c) on are cancelled: only those before it stay in force. Kind 2
// (naturals only) leaves no signature.
int key_signature_of(const SymbolRecord& keysig);
