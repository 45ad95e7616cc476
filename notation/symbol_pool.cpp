// The kept storage of note heads.
#include "notation/symbol_pool.h"

namespace {

// Vectors kept at most: the notes of a large score twice over (run and
// layout), about 2 MB with a head each.
constexpr std::size_t pool_bound = 16 * max_symbols;

std::vector<std::vector<NoteHead>>& pool()
{
    static std::vector<std::vector<NoteHead>> heads;
    return heads;
}

}   // namespace

void recycle_symbols(std::vector<SymbolRecord>& symbols, std::size_t from)
{
    if (from >= symbols.size())
        return;
    std::vector<std::vector<NoteHead>>& kept = pool();
    for (std::size_t i = from; i < symbols.size() && kept.size() < pool_bound; ++i) {
        std::vector<NoteHead>& heads = symbols[i].heads;
        if (heads.capacity() == 0)
            continue;
        heads.clear();
        kept.push_back(std::move(heads));
    }
    symbols.resize(from);
}

void take_pooled_heads(SymbolRecord& symbol)
{
    std::vector<std::vector<NoteHead>>& kept = pool();
    if (symbol.heads.capacity() != 0 || kept.empty())
        return;
    symbol.heads = std::move(kept.back());
    kept.pop_back();
    // The kept storage lies scattered and has long left the cache; the notes
    // that follow take the next ones, which are fetched now (a note's parse
    // is long enough for them to arrive).
#if defined(__GNUC__)
    constexpr std::size_t ahead = 4;
    if (kept.size() >= ahead)
        __builtin_prefetch(kept[kept.size() - ahead].data(), 1);
#endif
}

SymbolRecord& append_symbol_copy(std::vector<SymbolRecord>& symbols, const SymbolRecord& model)
{
    if (model.heads.empty() || pool().empty()) {
        symbols.push_back(model);
        return symbols.back();
    }
    SymbolRecord& s = symbols.emplace_back();
    take_pooled_heads(s);
    s = model;
    return s;
}

std::size_t pooled_heads_count() { return pool().size(); }
