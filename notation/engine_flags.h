#pragma once
// Engine-wide mode words that the engine run sets and the drawing reads.

// Drawing is suppressed: every drawing routine computes and stores its
// geometry but draws nothing. An engine run leaves it set.
extern int measure_only;
// 0 measuring, 1 screen editing (one continuous line), 2 page view.
extern int output_mode;
// Text widths come from the built-in width table (text_measure.h).
extern int table_metrics;
