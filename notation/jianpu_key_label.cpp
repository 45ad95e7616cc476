#include "notation/jianpu_key_label.h"

#include <algorithm>

JianpuKeyLabel jianpu_key_label(int signature)
{
    // Major tonics by signature from 7 flats to 7 sharps: Cb Gb Db Ab Eb Bb F C G D A E B F# C#.
    static constexpr JianpuKeyLabel tonics[15] = {
        {2, ACC_FLAT}, {6, ACC_FLAT}, {3, ACC_FLAT}, {0, ACC_FLAT},  {4, ACC_FLAT},
        {1, ACC_FLAT}, {5, 2},        {2, 2},        {6, 2},         {3, 2},
        {0, 2},        {4, 2},        {1, 2},        {5, ACC_SHARP}, {2, ACC_SHARP},
    };
    return tonics[std::clamp(signature, -7, 7) + 7];
}

void set_jianpu_key_label(SymbolRecord& keysig, int signature)
{
    const JianpuKeyLabel label = jianpu_key_label(signature);
    keysig.key_root = label.letter;
    keysig.key_root_acc = label.accidental;
}
