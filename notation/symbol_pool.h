#pragma once
// Storage of note heads that the tables let go, kept for the symbols made
// next: an engine run makes a heads vector for nearly every note, and the
// layout copies each one again, so reusing the storage spares an allocation
// and a free per note and run. Only empty vectors with capacity are kept.
#include <cstddef>
#include <vector>

#include "notation/score.h"

// Keeps the heads storage of symbols[from..] and leaves symbols with `from`
// entries (nothing changes when from is not below its size).
void recycle_symbols(std::vector<SymbolRecord>& symbols, std::size_t from = 0);
// Gives symbol kept storage for its heads when it has none of its own.
void take_pooled_heads(SymbolRecord& symbol);
// Appends a copy of model to symbols (its heads in kept storage when there is
// some); returns the new last entry. model must not live in symbols.
SymbolRecord& append_symbol_copy(std::vector<SymbolRecord>& symbols, const SymbolRecord& model);
// Head vectors held now.
std::size_t pooled_heads_count();
