/*
 * Registers two callbacks that find a chord by name at the time of each call, so later changes to
 * the score's chords take effect without registering again.
 */
#include "chords/tab_chord_hooks.h"

#include "chords/diagram_score.h"
#include "chords/score_chords.h"
#include "notation/tab_convert.h"
#include "render/tab_draw.h"

void register_tab_chord_hooks()
{
    set_tab_chord_lookup([](const char* name, TabChordFrets& out) {
        const ChordShape* shape = FindChordForScore(name);
        // An unknown name returns before out is touched.
        if (!shape)
            return false;
        out.base_fret = shape->base_fret;
        for (int k = 0; k < chord_string_count; ++k)
            out.frets[k] = shape->frets[k];
        return true;
    });
    set_tab_chord_diagram([](const char* name, float x, float base) {
        const ChordShape* shape = FindChordForScore(name);
        if (!shape)
            return false;
        DrawChordDiagram(x, base, *shape);
        return true;
    });
}
