#pragma once
// Engine-wide mode words that the engine run sets and the drawing reads.

// Drawing is suppressed: every drawing routine computes and stores its
// geometry but draws nothing. An engine run leaves it set.
extern int measure_only;
// What the layout is for: measuring, screen editing (one continuous line)
// or the page view. The numbers are the ones the rest of the design uses.
enum class OutputMode : int { measuring = 0, continuous = 1, paged = 2 };
extern OutputMode output_mode;
// Text widths come from the built-in width table (text_measure.h).
extern int table_metrics;
