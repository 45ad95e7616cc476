// midi_to_script IN.mid OUT
//
// Converts a Standard MIDI File into a score script with the options the
// import uses when the user fixes nothing (key, meter and unit guessed, very
// short notes kept), so a file can be imported without the editor. Exits 1
// with the converter's message when the conversion fails.
#include <cstdio>
#include <string>
#include <vector>

#include "midi/midi_to_script.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: midi_to_script IN.mid OUT\n");
        return 2;
    }
    const MidiToScriptResult result = midi_to_script({"midi_to_script", "-f", argv[1], "-o", argv[2], "-s"});
    if (!result.ok) {
        std::fprintf(stderr, "%s\n", result.message.c_str());
        return 1;
    }
    return 0;
}
