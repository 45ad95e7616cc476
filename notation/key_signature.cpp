#include "notation/key_signature.h"

#include <algorithm>

int key_signature_of(const SymbolRecord& keysig)
{
    int count = std::clamp(keysig.value_b, 0, 7);
    // A first natural of 100 (or none) cancels nothing.
    if (keysig.value_c >= 1)
        count = std::min(count, keysig.value_c - 1);
    if (keysig.value_d == 2)
        return 0;
    return keysig.value_d == ACC_FLAT ? -count : count;
}
