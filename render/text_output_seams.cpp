// Stand-ins for the numbered-notation key and meter: none are left (the
// jianpu drawing defines them in jianpu_keysig.cpp).
#include "render/text_output_bridge.h"
