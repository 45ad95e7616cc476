#pragma once
// Code page 936 (GBK) text. The engine keeps every text as GBK bytes; these
// convert only where text meets the toolkit, and cut byte strings without
// splitting a double-byte character.
#include <QString>
#include <cstddef>
#include <string>
#include <string_view>

namespace lorv {

// True for the first byte of a double-byte GBK character (0x81..0xFE).
constexpr bool gbk_is_lead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// The longest prefix of text of at most max_bytes bytes that ends on a
// character boundary. A lone lead byte at the very end counts as one character.
std::size_t gbk_boundary(std::string_view text, std::size_t max_bytes);
std::string gbk_cut(std::string_view text, std::size_t max_bytes);

// The first position at or after from where needle starts on a character
// boundary, so the trail byte of a double-byte character never matches; npos
// when there is none.
std::size_t gbk_find(std::string_view text, std::string_view needle, std::size_t from = 0);

// Copies text into a fixed field of capacity bytes (capacity - 1 characters and
// the terminating zero), cut on a character boundary. capacity 0 writes nothing.
void gbk_copy(char* field, std::size_t capacity, std::string_view text);

// Conversions at the toolkit edge. Bytes that are not valid GBK (a lone lead
// byte, a bad trail byte) become U+FFFD; nothing throws.
QString gbk_to_qstring(std::string_view gbk);
std::string qstring_to_gbk(const QString& text);
std::string gbk_to_utf8(std::string_view gbk);
std::string utf8_to_gbk(std::string_view utf8);

}   // namespace lorv
