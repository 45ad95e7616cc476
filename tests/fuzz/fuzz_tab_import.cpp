// An ASCII tablature file read as the import reads it, converted with a unit
// length of the dialog, and the result run as the tablature voice of a tune.
#include <cstdint>

#include "editing/tab_import.h"
#include "engine/engine_entry.h"
#include "fuzz_support.h"
#include "platform/console.h"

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
    std::string text;
    if (!read_tab_file(fuzz::scratch_file("fuzz.tab", data, size), text))
        return 0;
    const int entry = size > 0 ? data[0] % (tab_unit_entry_count + 1) : tab_default_unit_entry;
    const int default_length = size > 1 ? data[1] % 200 : 24;
    const ConvertedTab tab = ConvertAsciiTab(text, entry, default_length);
    if (tab.count > 0) {
        reset_engine_state();
        run_script("X:1\r\nM:4/4\r\nL:1/8\r\nK:C\r\nV:1 style=tab\r\n[V:1] " + tab.text);
    }
    return 0;
}
