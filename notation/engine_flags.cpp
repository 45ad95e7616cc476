/*
 * Defines two engine-wide mode words; drawing starts out not suppressed.
 */
#include "notation/engine_flags.h"

int measure_only = 0;
OutputMode output_mode = OutputMode::measuring;
