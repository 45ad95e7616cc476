// "key.def": the screen-editing keys read from the profile file and written back.
#include <cstdint>

#include "editing/edit_hotkeys.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Passing false leaves out the shipped data files.
    fuzz::start_application(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > fuzz::max_input_bytes)
        return -1;
    const std::string path = fuzz::scratch_file("key.def", data, size);
    const auto keys = read_edit_hotkeys(path);
    // The index lookup gets just the low byte, so 0x141 is looked up as 0x41, while the text is
    // made from the whole value.
    for (int value : keys) {
        (void)edit_hotkey_index(value & 0xFF);
        (void)hotkey_value_text(value);
    }
    write_edit_hotkeys(path, keys);
    // The trap ends the process, which the fuzzer records as a crash.
    if (read_edit_hotkeys(path) != keys)
        __builtin_trap();
    return 0;
}
