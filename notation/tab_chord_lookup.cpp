// The chord lookup of the tablature conversions, registered by the chord
// folder at start-up.
#include "notation/tab_convert.h"

#include <utility>

namespace {

TabChordLookup& chord_lookup()
{
    static TabChordLookup lookup;
    return lookup;
}

}   // namespace

void set_tab_chord_lookup(TabChordLookup lookup) { chord_lookup() = std::move(lookup); }

bool find_tab_chord(const char* name, TabChordFrets& out)
{
    const TabChordLookup& lookup = chord_lookup();
    return lookup && name && lookup(name, out);
}
