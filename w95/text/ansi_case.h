// Letter case in the Windows ANSI code page (1252), as CharUpperA and CharLowerA convert it. The one
// case-folding routine of the platform layer: window classes, modules, file names, registry names and
// share names all compare through it.
#pragma once

#include <string>
#include <string_view>

namespace w95::text {

// The upper-case form of an ANSI character: ASCII letters, the accented Latin letters 0xE0-0xFE (except the
// division sign 0xF7), and the four lower-case letters of 0x80-0x9F (s and z with caron, oe, y with
// diaeresis). Every other byte is its own upper case.
constexpr unsigned char AnsiUpper(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
    if (c == 0x9A || c == 0x9C || c == 0x9E) return static_cast<unsigned char>(c - 0x10);
    if (c == 0xFF) return 0x9F;
    return c;
}

// The lower-case form: the inverse of AnsiUpper on the letters it changes.
constexpr unsigned char AnsiLower(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
    if (c == 0x8A || c == 0x8C || c == 0x8E) return static_cast<unsigned char>(c + 0x10);
    if (c == 0x9F) return 0xFF;
    return c;
}

constexpr char AnsiUpper(char c) {
    return static_cast<char>(AnsiUpper(static_cast<unsigned char>(c)));
}
constexpr char AnsiLower(char c) {
    return static_cast<char>(AnsiLower(static_cast<unsigned char>(c)));
}

inline std::string AnsiUpper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = AnsiUpper(c);
    return out;
}
inline std::string AnsiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = AnsiLower(c);
    return out;
}

// True when `a` and `b` have the same length and the same letters ignoring case.
constexpr bool AnsiEqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AnsiUpper(a[i]) != AnsiUpper(b[i])) return false;
    return true;
}

// <0, 0 or >0 as `a` sorts before, with or after `b` ignoring case (upper-cased bytes compared).
constexpr int AnsiCompareNoCase(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const int x = AnsiUpper(static_cast<unsigned char>(a[i])),
                  y = AnsiUpper(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace w95::text
