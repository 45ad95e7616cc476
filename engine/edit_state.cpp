// The screen editor's caret, selection and palette choices.
#include "engine/edit_state.h"

#include "notation/score.h"
#include "render/layout_geometry.h"

EditStateRecord EditState;
EditToolStateRecord EditToolState;

void ResetEditToolState() { EditToolState = EditToolStateRecord{}; }

void ResetEditState() { EditState = EditStateRecord{}; }

int EditRowVoice(int row)
{
    const int voice = row_voice(row);
    return voice >= 0 && voice < voice_count ? voice : -1;
}

int DisplayOffset(int row)
{
    const int voice = EditRowVoice(row);
    if (voice < 0)
        return 0;
    // A row of 12 laid-out symbols for a voice of 10 gives 2, so display index 5 is symbol 3. The
    // check above keeps -1 from indexing voice_table.
    return static_cast<int>(row_symbols(row).size()) - voice_table[voice].symbol_count;
}
