/*
 * Formats text and sends it to the innermost live ConsoleCapture, or to standard error when none
 * is alive; captures link to the one before, so they must end in reverse order.
 */
#include "platform/console.h"

#include <cstdarg>
#include <cstdio>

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
    const std::string text = format_text(format, args);
    va_end(args);
    if (!text.empty())
        console_write(text);
}

std::string format_text(const char* format, va_list args)
{
    va_list copy;
    // Measuring uses up the list it reads, so it works on a copy and args stays fresh for the
    // second vsnprintf.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

ConsoleCapture::ConsoleCapture() : previous_(active_capture) { active_capture = this; }
ConsoleCapture::~ConsoleCapture() { active_capture = previous_; }

}   // namespace lorv
