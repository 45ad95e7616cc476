// Clipboard data under the symbol format: read, written again (it must read
// back the same), and pasted at the caret of a tune in the screen editor,
// which is then run and drawn again.
#include <cstdint>

#include "editing/symbol_clipboard.h"
#include "engine/edit_state.h"
#include "engine/engine_entry.h"
#include "fuzz_support.h"
#include "platform/console.h"
#include "platform/device_context_recording.h"
#include "platform/text_buffer.h"
#include "render/geometry.h"

namespace {

// Tunes of each display style (staff, numbered, tablature) to paste into.
const char* const bodies[] = {
    "(3cde [ceg]2 {g}a b | !trill!c'4 z4 |\r\nw: one two three\r\n",
    "V:1 style=jianpu\r\n[V:1] C2 DE F2 (3ABc | [CEG]4 z4 |\r\n",
    "V:1 style=tab\r\n[V:1] \"C\"[a0b1c0d2e3*2] c0 d2 e3/ | (3a0b1c2 z*2 |\r\n",
};

// The style indexes bodies directly, so it must be 0, 1 or 2; callers make sure of that.
bool load(CCrystalTextBuffer& buffer, int style)
{
    return buffer.LoadFromText(std::string("%LORV2\r\nX:1\r\nT:Paste\r\nM:4/4\r\nL:1/8\r\nK:D\r\n") + bodies[style]);
}

// Runs the buffer as one line, closes the staves and draws. False means the run failed and nothing
// was drawn, so callers must not go on to use the voices.
bool lay_out(CCrystalTextBuffer& buffer)
{
    if (run_script(buffer, LineBreaking::one_line) != script_run_ok)
        return false;
    // Comes after the run, which sets the voice count, and before the drawing, so that the staff
    // ends are part of what is drawn.
    for (int v = 0; v < voice_count; ++v)
        append_staff_end(v);
    lorv::RecordingDeviceContext dc;
    draw_continuous(dc);
    return true;
}

// With LORV_FUZZ_SEEDS=<folder>, the whole voice of each tune as copied
// goes into the folder first, as seeds.
void write_seeds(const std::string& folder)
{
    for (int style = 0; style < 3; ++style) {
        CCrystalTextBuffer buffer;
        reset_document_state(&buffer);
        if (!load(buffer, style) || !lay_out(buffer))
            continue;
        ResetEditState();
        EditState.EditRow = 0;
        // Editor positions are symbol indexes shifted by this offset. With an offset of 2 and 12
        // symbols, the selection runs from 2 to 14.
        const int offset = DisplayOffset(0);
        EditState.SelStart = EditState.SelAnchor = offset;
        EditState.SelEnd = EditState.SelActive = offset + voice_table[0].symbol_count;
        const std::string stream = copy_selection_bytes();
        fuzz::scratch_file("seed", reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size());
        // scratch_file writes only into the home folder, so the seed is copied from there under a
        // name per style, style0 to style2, replacing one from an earlier run.
        std::filesystem::copy_file(fuzz::home() + "/seed", folder + "/style" + std::to_string(style),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    ResetEditState();
    reset_document_state();
}

}   // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::start_application();
    // Needs the application and the home folder, so it follows start_application.
    if (const char* folder = std::getenv("LORV_FUZZ_SEEDS"))
        write_seeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > fuzz::max_input_bytes)
        return -1;
    lorv::ConsoleCapture console;
    const std::string_view bytes = fuzz::bytes(data, size);
    DecodedSymbols decoded;
    if (!decode_symbols(bytes, decoded))
        return 0;
    const std::string written = encode_symbols(decoded.style, decoded.symbols);
    DecodedSymbols again;
    // Compares the two encodings and not the input itself, so input that decodes but is laid out
    // differently from what the encoder writes does not count as a failure.
    if (!decode_symbols(written, again) || encode_symbols(again.style, again.symbols) != written)
        __builtin_trap();

    CCrystalTextBuffer buffer;
    reset_document_state(&buffer);
    // A decoded style outside 0 to 2 has no tune in bodies and falls back to the staff tune.
    const int style = decoded.style >= 0 && decoded.style <= 2 ? decoded.style : 0;
    if (!load(buffer, style))
        return 0;
    if (lay_out(buffer)) {
        ResetEditState();
        EditState.EditRow = 0;
        if (CaretVoice() == 0) {
            const int offset = DisplayOffset(0);
            // The size picks the caret's place, the end of the voice included: size 30 with 12
            // symbols gives 30 % 13 = 4. The added 1 also keeps the divisor above zero for an
            // empty voice.
            const int column = size % (voice_table[0].symbol_count + 1);
            EditState.CaretIndex = EditState.CaretAnchor = column + offset;
            // Pastes the original bytes, not the rewritten ones. A nonzero result leads to a
            // second layout of the buffer.
            if (paste_symbol_bytes(bytes) != 0)
                lay_out(buffer);
        }
    }
    ResetEditState();
    reset_document_state();
    return 0;
}
