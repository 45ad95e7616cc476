/*
 * Turns a tablature note's length into flags, leaving lengths under 96 to note_flag_count.
 */
#include "render/tab_counts.h"

#include "notation/score.h"

int tab_flag_count(int length)
{
    if (length >= 192)
        return -2;
    if (length >= 96)
        return -1;
    return note_flag_count(length);
}
