#pragma once
// The jianpu widths that the line-start builder once reached through a
// stand-in here are built now; this header only forwards to them so that
// existing includes keep working. Include render/jianpu_widths.h instead.
#include "render/jianpu_widths.h"
