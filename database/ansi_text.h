// Text in the Windows ANSI code page (1252): which bytes are control characters, and letter case.
#pragma once

#include <string_view>

#include "w95/text/text.h"

namespace bv {

// Control characters are 0x00-0x1F and 0x7F; every other byte (space included) is printable text.
constexpr bool IsPrintableAnsi(unsigned char c) {
    return c >= 0x20 && c != 0x7F;
}

// The upper-case form of an ANSI character, as CharUpperA gives it: ASCII letters, the accented Latin letters
// 0xE0-0xFE (except the division sign 0xF7), and the four lower-case letters of 0x80-0x9F (s and z with
// caron, oe, y with diaeresis). The one case folding of system code: group names, list entries, section
// names, file names and computer names all compare through it.
inline unsigned char AnsiToUpper(unsigned char c) {
    return static_cast<unsigned char>(reinterpret_cast<w95::ULONG_PTR>(
        w95::CharUpperA(reinterpret_cast<w95::LPSTR>(static_cast<w95::ULONG_PTR>(c)))));
}

// True when `a` and `b` have the same length and the same letters ignoring case.
inline bool AnsiEqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AnsiToUpper(static_cast<unsigned char>(a[i])) != AnsiToUpper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// True when `text` begins with `prefix`, ignoring case.
inline bool AnsiStartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && AnsiEqualNoCase(text.substr(0, prefix.size()), prefix);
}

} // namespace bv
