// A format file ("*.fmt") read into the format a tune runs with, written
// back, and a short tune laid out and drawn with it.
#include <algorithm>
#include <cstdint>

#include "engine/engine_entry.h"
#include "fuzz_support.h"
#include "notation/format.h"
#include "notation/format_file.h"
#include "notation/format_writer.h"
#include "platform/console.h"
#include "platform/device_context_painter.h"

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
    const std::string path = fuzz::scratch_file("fuzz.fmt", data, size);
    // Read into a copy, so saved_format is assigned only once the reader has returned nonzero.
    FormatParams fmt = saved_format;
    if (read_format_file_native(path, fmt) == 0)
        return 0;
    (void)format_file_text(fmt);
    // Has to be in place before run_script, which is given only the script text and no format.
    saved_format = fmt;
    if (run_script("X:1\nT:Tune\nM:3/4\nL:1/8\nK:G\n\"G\"GAB c2d|\"D7\"e2f g3|]\nw:a b c d e f g\n") == script_run_ok) {
        // The page size can come from the input, so it is clamped before it sizes a bitmap: a
        // width of 0 becomes 1 and 5000 becomes 2000.
        const int w = std::clamp(static_cast<int>(current_format.pagewidth), 1, 2000);
        const int h = std::clamp(static_cast<int>(current_format.pageheight), 1, 3000);
        auto bitmap = lorv::create_bitmap(w, h, 32);
        lorv::ImageDeviceContext dc(bitmap);
        const int count = paginate(dc);
        // Four pages at most, to bound the time one input takes; a count of 0 draws nothing.
        for (int p = 1; p <= std::min(count, 4); ++p)
            draw_page(p, dc);
    }
    return 0;
}
