// A ring-tone text as the dialog prints it: paginated by a measure that wraps
// words at blanks and expands tabs, as the printer's painter does.
#include <algorithm>
#include <cstdint>

#include "fuzz_support.h"
#include "midi/ringtone.h"

namespace {

// Eight units a byte, sixteen a line; words break at blanks.
class WrapMeasure : public RingTextMeasure {
public:
    int wrapped_height(std::string_view bytes, int width) override
    {
        const int columns = std::max(1, width / 8);
        int lines = 1, column = 0;
        for (char c : bytes) {
            if (c == '\n') {
                ++lines;
                column = 0;
                continue;
            }
            column += c == '\t' ? 8 - column % 8 : 1;
            if (column > columns) {
                ++lines;
                column = 1;
            }
        }
        return lines * 16;
    }
};

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || size > fuzz::max_input_bytes)
        return -1;
    WrapMeasure measure;
    const int width = data[0] * 4 - 40;   // a few impossible ones too
    const int height = data[1] * 4 - 40;
    const std::string_view text = fuzz::bytes(data + 2, size - 2);
    const std::vector<RingPage> pages = paginate_ring_text(text, width, height, measure);
    std::size_t covered = 0;
    for (const RingPage& p : pages) {
        if (p.start != covered || p.count == 0 || p.start + p.count > text.size())
            __builtin_trap();
        covered += p.count;
    }
    if (covered != text.size())
        __builtin_trap();
    return 0;
}
