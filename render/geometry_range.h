#pragma once
// Small helpers shared by the layout passes.
#include <algorithm>
#include <vector>

#include "notation/score.h"

// Cuts [first, end) to the vector.
inline void clamp_range(int& first, int& end, const std::vector<SymbolRecord>& symbols)
{
    const int size = static_cast<int>(symbols.size());
    first = std::clamp(first, 0, size);
    end = std::clamp(end, first, size);
}

// Heads in use: head_count, never more than the vector holds.
inline int used_heads(const SymbolRecord& s) { return std::clamp(s.head_count, 0, static_cast<int>(s.heads.size())); }

inline bool is_note_or_rest(const SymbolRecord& s) { return s.type == NOTE || s.type == REST; }
