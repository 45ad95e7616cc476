#include "render/tab_counts.h"

int tab_flag_count(int length)
{
    if (length >= 192)
        return -2;
    if (length >= 96)
        return -1;
    if (length >= 48)
        return 0;
    if (length >= 24)
        return 1;
    if (length >= 12)
        return 2;
    if (length >= 6)
        return 3;
    if (length >= 3)
        return 4;
    return 0;
}
