// Windows ANSI (code page 1252) text, as the database and list files hold it, to and from UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bvtools {

std::string AnsiToUtf8(std::string_view ansi);
// Nullopt when `utf8` holds a character code page 1252 cannot show (or is not UTF-8).
std::optional<std::string> Utf8ToAnsi(std::string_view utf8);

} // namespace bvtools
