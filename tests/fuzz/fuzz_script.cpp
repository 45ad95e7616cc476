// A tune script through the engine run, the paged layout with every page
// drawn at factor 1, and the screen editor's continuous line in a window.
#include <algorithm>
#include <cstdint>

#include "engine/engine_entry.h"
#include "fuzz_support.h"
#include "notation/format.h"
#include "platform/console.h"
#include "platform/device_context_painter.h"

namespace {

// Takes no script: it works on the layout and current_format that the last run left, so it belongs
// straight after a successful run_script.
void draw_pages()
{
    // The script can set the page size, so each side is clamped to keep the bitmap between 1 by 1
    // and 2000 by 3000 pixels.
    const int w = std::clamp(static_cast<int>(current_format.pagewidth), 1, 2000);
    const int h = std::clamp(static_cast<int>(current_format.pageheight), 1, 3000);
    auto bitmap = lorv::create_bitmap(w, h, 32);
    lorv::ImageDeviceContext dc(bitmap);
    const int count = paginate(dc);
    for (int p = 1; p <= count; ++p)
        draw_page(p, dc);
}

void draw_window()
{
    // The window has a fixed size, so nothing from the script decides how large this bitmap gets.
    constexpr int w = 800, h = 600;
    auto bitmap = lorv::create_bitmap(w, h, 32);
    lorv::ImageDeviceContext dc(bitmap);
    ViewPlacement placement;
    placement.window_width = w;
    draw_continuous(dc, placement, ContinuousDraw::new_layout);
}

}   // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::start_application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > fuzz::max_input_bytes)
        return -1;
    lorv::ConsoleCapture console;
    reset_engine_state();
    const std::string_view text = fuzz::bytes(data, size);
    if (run_script(text) == script_run_ok)
        draw_pages();
    // Tried even when the first run failed, and without a reset in between, so this run starts
    // from the state the paged one left.
    if (run_script(text, LineBreaking::one_line) == script_run_ok)
        draw_window();
    return 0;
}
