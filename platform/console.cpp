#include "platform/console.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace lorv {

namespace {
ConsoleCapture* active_capture = nullptr;
}

void console_write(std::string_view text)
{
    if (active_capture) {
        active_capture->text_.append(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stderr);
}

void console_printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        console_write(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
    va_end(args);
}

ConsoleCapture::ConsoleCapture() : previous_(active_capture) { active_capture = this; }
ConsoleCapture::~ConsoleCapture() { active_capture = previous_; }

}  // namespace lorv
