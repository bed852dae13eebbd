// The installer's parameter text: fields separated by "," with one delimiter character (a quote) at each
// end of every field. The delimiters are dropped, so no field can hold a comma.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bv {

// Every field of `text` with its first and last character dropped; a field of fewer than two characters
// cannot carry its delimiters and is none.
std::vector<std::optional<std::string>> SplitParameterFields(std::string_view text);

// The first `n` fields of `parameter`; none when the parameter is missing, has fewer than `n` fields, or
// one of them is malformed. Fields after the first `n` are ignored.
std::optional<std::vector<std::string>> RequireFields(const char* parameter, std::size_t n);

// The patterns of a comma-separated list, taken as they stand; empty entries are dropped.
std::vector<std::string> SplitPatterns(std::string_view text);

} // namespace bv
