#include "setup/parameters.h"

namespace bv {

namespace {

template <class F> void ForEachCommaPart(std::string_view text, F&& f) {
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = text.find(',', start);
        f(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
}

} // namespace

std::vector<std::optional<std::string>> SplitParameterFields(std::string_view text) {
    std::vector<std::optional<std::string>> fields;
    ForEachCommaPart(text, [&](std::string_view part) {
        if (part.size() < 2)
            fields.emplace_back(std::nullopt);
        else
            fields.emplace_back(std::string(part.substr(1, part.size() - 2)));
    });
    return fields;
}

std::optional<std::vector<std::string>> RequireFields(const char* parameter, std::size_t n) {
    if (parameter == nullptr) return std::nullopt;
    auto fields = SplitParameterFields(parameter);
    if (fields.size() < n) return std::nullopt;
    std::vector<std::string> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (!fields[i]) return std::nullopt;
        out.push_back(std::move(*fields[i]));
    }
    return out;
}

std::vector<std::string> SplitPatterns(std::string_view text) {
    std::vector<std::string> out;
    ForEachCommaPart(text, [&](std::string_view part) {
        if (!part.empty()) out.emplace_back(part);
    });
    return out;
}

} // namespace bv
