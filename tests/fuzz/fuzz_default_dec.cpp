// "default.dec" read as start-up reads it, then a tune that names every
// decoration read (the first few) laid out and drawn.
#include <algorithm>
#include <cstdint>

#include "engine/engine_entry.h"
#include "fuzz_support.h"
#include "notation/format.h"
#include "notation/user_decorations.h"
#include "platform/console.h"
#include "platform/device_context_painter.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Runs once, before the first input. The shipped data files are copied in here, and each input
    // then replaces the shipped default.dec among them.
    fuzz::start_application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > fuzz::max_input_bytes)
        return -1;
    lorv::ConsoleCapture console;
    fuzz::scratch_file("default.dec", data, size);
    // Must follow the write of default.dec: nothing else between the file and the use of
    // user_decorations below would read it.
    reset_engine_state();
    std::string script = "X:1\nK:C\n";
    for (int i = 0; i < std::min(user_decoration_count, 6); ++i) {
        const std::string& name = user_decorations[i].name;
        // A '!' inside the name would close the decoration early, and a line break would end the
        // music line, so such names are skipped.
        if (name.find_first_of("!\r\n") == std::string::npos)
            script += "!" + name + "!C2 ";
    }
    script += "|]\n";
    if (run_script(script) != script_run_ok)
        return 0;
    auto bitmap = lorv::create_bitmap(800, 1100, 32);
    lorv::ImageDeviceContext dc(bitmap);
    if (paginate(dc) > 0)
        draw_page(1, dc);
    return 0;
}
