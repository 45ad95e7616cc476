/*
 * Converts text between GBK and UTF-8 with iconv, and cuts, copies and searches GBK bytes by whole
 * characters. ASCII is the same in both encodings and returns unchanged; other text goes through
 * one conversion loop, which replaces what it cannot convert and carries on. Cutting and searching
 * walk from the start of the text, because a trail byte can look like a lead byte or a letter, so
 * a boundary cannot be told from the middle.
 */
#include "platform/gbk.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace lorv {

namespace {

// One conversion descriptor per direction and thread; iconv keeps state in it.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    // iconv_open reports failure as -1 cast to iconv_t, not as null.
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

Converter& from_gbk()
{
    thread_local Converter c("UTF-8", "CP936");
    return c;
}
Converter& to_gbk()
{
    thread_local Converter c("CP936", "UTF-8");
    return c;
}

bool is_ascii(std::string_view text)
{
    for (unsigned char c : text)
        if (c >= 0x80)
            return false;
    return true;
}

// Length of the well-formed UTF-8 sequence at p (at most left bytes), 0 when
// it is malformed.
std::size_t utf8_sequence_length(const unsigned char* p, std::size_t left)
{
    std::size_t n = 0;
    if (p[0] < 0x80)
        return 1;
    // 0xC0 and 0xC1 could begin only overlong forms, and lead bytes above 0xF4 would pass
    // U+10FFFF.
    if (p[0] >= 0xC2 && p[0] <= 0xDF)
        n = 2;
    else if (p[0] >= 0xE0 && p[0] <= 0xEF)
        n = 3;
    else if (p[0] >= 0xF0 && p[0] <= 0xF4)
        n = 4;
    else
        return 0;
    if (n > left)
        return 0;
    for (std::size_t i = 1; i < n; ++i)
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    return n;
}

// Converts with cd; a byte sequence that cannot be converted is replaced by
// `replacement` and skipped by `skip(p, left)` bytes.
template <typename Skip>
std::string convert(Converter& conv, std::string_view in, std::string_view replacement, Skip skip)
{
    std::string out;
    if (!conv.valid()) {
        // No converter on this machine: keep ASCII, replace the rest.
        for (unsigned char c : in) {
            if (c < 0x80)
                out.push_back(static_cast<char>(c));
            else
                out.append(replacement);
        }
        return out;
    }
    // The descriptor outlives a call, so state left by an earlier conversion is cleared first.
    iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
    out.resize(in.size() * 2 + 16);
    char* src = const_cast<char*>(in.data());
    std::size_t src_left = in.size();
    std::size_t used = 0;
    while (src_left > 0) {
        char* dst = out.data() + used;
        std::size_t dst_left = out.size() - used;
        const std::size_t r = iconv(conv.get(), &src, &src_left, &dst, &dst_left);
        used = out.size() - dst_left;
        if (r != static_cast<std::size_t>(-1))
            break;
        // iconv has already moved src past what it converted, so after growing the buffer the loop
        // goes on from there.
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ or EINVAL (incomplete sequence at the end)
        const std::size_t n = skip(reinterpret_cast<const unsigned char*>(src), src_left);
        out.resize(used);
        out.append(replacement);
        used = out.size();
        out.resize(used + src_left * 2 + 16);
        // n must be from 1 to src_left: 0 would loop forever, more would wrap src_left around.
        src += n;
        src_left -= n;
        iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
    return out;
}

}   // namespace

// A character that would pass max_bytes is left out whole: for one ASCII and two double-byte
// characters with a limit of 4, i goes to 1, then 3, and 5 is too far, so 3 is returned.
std::size_t gbk_boundary(std::string_view text, std::size_t max_bytes)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t len = (gbk_is_lead(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
        if (i + len > max_bytes)
            break;
        i += len;
    }
    return i;
}

std::string gbk_cut(std::string_view text, std::size_t max_bytes)
{
    return std::string(text.substr(0, gbk_boundary(text, max_bytes)));
}

void gbk_copy(char* field, std::size_t capacity, std::string_view text)
{
    if (capacity == 0 || field == nullptr)
        return;
    // One byte is kept for the zero: capacity 8 leaves 7, so of four double-byte characters three
    // fit and the zero goes to field[6].
    const std::size_t n = gbk_boundary(text, capacity - 1);
    // An empty view may hold no pointer at all.
    if (n > 0)
        std::memmove(field, text.data(), n);
    field[n] = '\0';
}

std::string gbk_to_utf8(std::string_view gbk)
{
    if (is_ascii(gbk))
        return std::string(gbk);
    // One byte is skipped, as the next may be good: 0x81 followed by a space gives the replacement
    // and then the space.
    return convert(from_gbk(), gbk, "\xEF\xBF\xBD", [](const unsigned char*, std::size_t) { return std::size_t{1}; });
}

std::string utf8_to_gbk(std::string_view utf8)
{
    if (is_ascii(utf8))
        return std::string(utf8);
    return convert(to_gbk(), utf8, "?", [](const unsigned char* p, std::size_t left) {
        // A well-formed character that GBK lacks is skipped whole, so a four-byte one gives one
        // question mark, not four.
        const std::size_t n = utf8_sequence_length(p, left);
        return n == 0 ? std::size_t{1} : n;
    });
}

QString gbk_to_qstring(std::string_view gbk)
{
    const std::string utf8 = gbk_to_utf8(gbk);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string qstring_to_gbk(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return utf8_to_gbk(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

std::size_t gbk_find(std::string_view text, std::string_view needle, std::size_t from)
{
    std::size_t i = 0;
    while (i < from && i < text.size())   // find the boundary at or after from
        i += gbk_is_lead(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    // An empty needle is never found. Searching for the byte 0x41 in 0x81 0x41 0x41 gives 2, as
    // position 1 is a trail byte.
    for (; i + needle.size() <= text.size() && !needle.empty();) {
        if (text.compare(i, needle.size(), needle) == 0)
            return i;
        i += gbk_is_lead(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    }
    return std::string_view::npos;
}

}   // namespace lorv
