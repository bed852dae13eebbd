// Text in the Windows ANSI code page (1252): which bytes are control characters, and letter case.
#pragma once

#include <string_view>

namespace bv {

// Control characters are 0x00-0x1F and 0x7F; every other byte (space included) is printable text.
constexpr bool IsPrintableAnsi(unsigned char c) {
    return c >= 0x20 && c != 0x7F;
}

// The upper-case form of an ANSI character: ASCII letters, the accented Latin letters 0xE0-0xFE (except the
// division sign 0xF7), and the four lower-case letters of 0x80-0x9F (s and z with caron, oe, y with
// diaeresis).
constexpr unsigned char AnsiToUpper(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
    if (c == 0x9A || c == 0x9C || c == 0x9E) return static_cast<unsigned char>(c - 0x10);
    if (c == 0xFF) return 0x9F;
    return c;
}

// True when `a` and `b` have the same length and the same letters ignoring case.
constexpr bool AnsiEqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AnsiToUpper(static_cast<unsigned char>(a[i])) != AnsiToUpper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// True when `text` begins with `prefix`, ignoring case.
constexpr bool AnsiStartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && AnsiEqualNoCase(text.substr(0, prefix.size()), prefix);
}

} // namespace bv
