#pragma once
// Window messages the score view receives, by their platform numbers. The
// host view's header (app/) includes this one for the numbers it shares.
#include "platform/messages.h"

// From the player (platform/messages.h has the numbers): 0x800 play position
// (wParam voice, lParam symbol index), 0x801 playback ended.
constexpr unsigned kScoreViewPlayPosition = lorv::kPlayPositionMessage;
constexpr unsigned kScoreViewPlayEnded = lorv::kPlayEndedMessage;
// From the host view's shared horizontal bar: wParam (position << 16) | code.
constexpr unsigned kScoreViewHScroll = 0x114;
// Scroll codes of the scroll messages.
namespace score_scroll {
constexpr int line_up = 0, line_down = 1, page_up = 2, page_down = 3, thumb_position = 4, thumb_track = 5;
}
// Score-view commands handled by the view itself.
namespace score_view_cmd {
constexpr int magnifier = 32888, single_page = 32889, zoom_combo = 32893;
constexpr int multi_page_first = 32926, multi_page_last = 32931;
constexpr int zoom_in = 33118, zoom_out = 33119;
}   // namespace score_view_cmd
// The auto-scroll timer of drag selection.
constexpr int kAutoScrollTimerId = 1101;
// To the chord panel: redraw the diagram of the current chord.
constexpr unsigned kChordPanelRedraw = 0x538;
