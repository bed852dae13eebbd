// Windows ANSI (code page 1252) text, as the database and list files hold it, to and from UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bvtools {

std::string AnsiToUtf8(std::string_view ansi);
// Nullopt when `utf8` holds a character code page 1252 cannot show, or is not UTF-8 (cut or overlong
// sequences, surrogate halves, code points beyond U+10FFFF).
std::optional<std::string> Utf8ToAnsi(std::string_view utf8);
// True when `ansi` holds a control character (0x00-0x1F, 0x7F): no name or path may.
bool HasControlCharacters(std::string_view ansi);
// `text` with every control character written as \xNN, for printing on a terminal.
std::string EscapeControls(std::string_view text);

} // namespace bvtools
