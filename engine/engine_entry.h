#pragma once
// The one entry to the engine for everything outside it (the document, the
// views, the tools, the benchmarks and the test fixtures): run a script, lay
// the result out and draw it (render/score_layout.h), read the stored layout
// (render/layout_geometry.h), return every engine global to its start value,
// and the data files of the program's folder that start-up and the views share.
#include <string_view>

#include "render/layout_geometry.h"
#include "render/score_layout.h"

class CCrystalTextBuffer;

// What run_script returns.
enum ScriptRunStatus : int {
    script_run_ok = 0,
    script_run_fatal = 1,   // a fatal engine error ended the run (its message is on the console)
};

enum class LineBreaking {
    as_formatted,   // the script's format breaks the lines (page view, printing)
    one_line,       // screen editing: one continuous line (continueall, no bar count)
};

// start_engine, then the engine run over buffer from its first line, then the
// jianpu beat split that every view needs. Afterwards texts are measured by the
// device again (measure_only and table_metrics 0), output_mode is what the
// caller had, and the graphics layer is freshly initialised. one_line holds
// for this run only; saved_format is left as it was.
int run_script(CCrystalTextBuffer& buffer, LineBreaking lines = LineBreaking::as_formatted);
// The same over script text (GBK bytes, any line ends).
int run_script(std::string_view text, LineBreaking lines = LineBreaking::as_formatted);

// Every engine global back to its start value: the score tables, formats,
// the font-name table, mode words, layout records, graphics state, hooks
// registered again, the decoration files read again.
void reset_engine_state();

// What every document starts from (New, Open, the MIDI import, the test
// fixtures): reset_engine_state, the screen editor's caret and selection
// back to none, and the engine reading and editing script (none: nothing
// attached).
void reset_document_state(CCrystalTextBuffer* script = nullptr);

// "default.dec" and "default.acc" of the program's folder into the user
// decorations and the hotkey table (each empty when its file cannot be read).
// start_engine calls it; the decoration picker calls it again after a change.
void load_engine_data_files();
// Writes the hotkey table to "default.acc" of the program's folder through a
// temporary file; false (and a console message) when the old file had to stay.
bool save_hotkey_file();
