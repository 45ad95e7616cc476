/*
 * Defines two mode words, zero at start-up: drawing on, output mode measuring.
 */
#include "notation/engine_flags.h"

int measure_only = 0;
int output_mode = 0;
