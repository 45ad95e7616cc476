#pragma once
// The one console sink of engine diagnostics and traces. Standard error by
// default; tests capture it.
#include <cstdarg>
#include <string>
#include <string_view>

namespace lorv {

void console_write(std::string_view text);
void console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text that a printf format makes of its arguments; empty on a format error.
std::string format_text(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// While alive, everything written to the console is collected here instead.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;
    const std::string& text() const { return text_; }
    void clear() { text_.clear(); }

private:
    friend void console_write(std::string_view text);
    std::string text_;
    ConsoleCapture* previous_;
};

}   // namespace lorv
