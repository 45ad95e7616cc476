// "UserLib.dat": the user's chord definitions read, each chord taken out as
// the chord panel does, and the library written back and read again.
#include <cstdint>
#include <cstdio>

#include "chords/user_library.h"
#include "fuzz_support.h"
#include "platform/console.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::start_application(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > fuzz::max_input_bytes)
        return -1;
    lorv::ConsoleCapture console;
    ClearUserChordLibrary();
    fuzz::scratch_file("UserLib.dat", data, size);
    LoadUserChordLibrary();
    const int count = static_cast<int>(UserChordLibrary.size());
    ChordShape shape;
    for (int i = 0; i < count; ++i)
        GetUserChord(i, shape);
    if (count >= 2)
        SwapUserChords(0, count - 1);
    const std::string text = UserChordLibraryText();
    ClearUserChordLibrary();
    std::FILE* again = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    if (again) {
        if (ReadUserChordLines(again) != count)
            __builtin_trap();
        std::fclose(again);
    }
    ClearUserChordLibrary();
    return 0;
}
