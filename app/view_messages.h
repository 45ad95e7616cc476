#pragma once
// The window messages between the host view, its sheet-tab bar, its child
// views and the main frame. Window pointers travel in wParam and lParam as
// reinterpret_cast<MessageWParam>(QWidget*); these messages stay on the UI
// thread.
#include "platform/messages.h"

// Sheet-tab bar to its parent: before a switch (wParam the window shown so
// far, maybe null; lParam the window to show) and after it (wParam the window
// now shown).
constexpr unsigned kSheetTabChangingMessage = lorv::kWmUser + 100;   // 0x464
constexpr unsigned kSheetTabChangedMessage = lorv::kWmUser + 101;    // 0x465
// Host view to the main frame: wParam the view mode (1 script, 2 screen edit,
// 3 page view, 0 none of them).
constexpr unsigned kSwitchViewModeMessage = lorv::kWmUser + 300;   // 0x52C
// Score view to the main frame: wParam the voice display style (0 staff,
// 1 jianpu, 2 tablature).
constexpr unsigned kShowPaletteBarsMessage = lorv::kWmUser + 301;   // 0x52D

// Mouse messages forwarded by the host: wParam the button and modifier flags
// below, lParam (y << 16) | (x & 0xFFFF) in the sender's client pixels.
constexpr unsigned kWmMouseMove = 0x200;
constexpr unsigned kWmLButtonDown = 0x201;
constexpr unsigned kWmLButtonUp = 0x202;
namespace mouse_flag {
constexpr unsigned left = 0x1, right = 0x2, shift = 0x4, control = 0x8, middle = 0x10;
}

// Scrolling: wParam (position << 16) | code, lParam the scroll bar (QScrollBar*).
constexpr unsigned kWmHScroll = 0x114;
constexpr unsigned kWmVScroll = 0x115;
namespace scroll_code {
constexpr int line_left = 0, line_right = 1, page_left = 2, page_right = 3, thumb_position = 4, thumb_track = 5,
              left = 6, right = 7, end_scroll = 8;
}

constexpr lorv::MessageWParam make_scroll_wparam(int position, int code)
{
    return (static_cast<lorv::MessageWParam>(position & 0xFFFF) << 16) | static_cast<unsigned>(code & 0xFFFF);
}
constexpr lorv::MessageLParam make_point_lparam(int x, int y)
{
    return static_cast<lorv::MessageLParam>((static_cast<unsigned>(y & 0xFFFF) << 16) |
                                            static_cast<unsigned>(x & 0xFFFF));
}
