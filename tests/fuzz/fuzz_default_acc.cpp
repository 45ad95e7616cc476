// "default.acc" read, written back and read again: what was written reads
// back as it was.
#include <cstdint>
#include <sstream>

#include "editing/decoration_hotkeys.h"
#include "fuzz_support.h"
#include "notation/user_decorations.h"
#include "platform/console.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > fuzz::max_input_bytes)
        return -1;
    lorv::ConsoleCapture console;
    std::istringstream in{std::string(fuzz::bytes(data, size))};
    read_hotkeys(in);
    (void)decoration_hotkey_keys();
    std::ostringstream out;
    write_hotkeys(out);
    const std::string first = out.str();
    std::istringstream again(first);
    read_hotkeys(again);
    std::ostringstream out2;
    write_hotkeys(out2);
    if (out2.str() != first)
        __builtin_trap();
    return 0;
}
