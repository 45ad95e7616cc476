#pragma once
// The tonic a numbered-notation key sign "1=X" names. Digits are degrees of
// the major scale of the key signature (6 is la in a minor key), so the sign
// names that scale's tonic, not the tonic the K: field spelled out.
#include "notation/score.h"

struct JianpuKeyLabel {
    int letter = 2;       // A 0 .. G 6
    int accidental = 2;   // 1 sharp, 2 none, 3 flat
};

// Signature: sharps positive, flats negative; beyond -7..7 it reads as the
// nearest end, as playback does.
JianpuKeyLabel jianpu_key_label(int signature);

// Writes the label of the signature into a KEYSIG's key_root and key_root_acc.
void set_jianpu_key_label(SymbolRecord& keysig, int signature);
