// NFILES.NFL as the sweep reads it: any bytes, in chunks of any size, give only full drive paths that
// cannot walk up, hold wildcards or control characters, or exceed the line limit; the chunking never
// changes the result.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "sweep/sweep_rules.h"

namespace {

void CheckPath(const std::string& p) {
    if (p.size() < 4 || p.size() >= 260 || p[1] != ':' || p[2] != '\\' || p[0] < 'A' || p[0] > 'Z')
        std::abort();
    for (unsigned char c : p)
        if (c < 0x20 || c == 0x7F || c == '*' || c == '?' || c == '/') std::abort();
    if (p.back() == '\\' || p.find("\\\\") != std::string::npos) std::abort();
    std::string_view rest = std::string_view(p).substr(2);
    while (!rest.empty()) {
        rest.remove_prefix(1);
        std::string_view part = rest.substr(0, rest.find('\\'));
        if (part == "." || part == "..") std::abort();
        rest.remove_prefix(part.size());
    }
    // A normalised path is its own normal form.
    auto again = bv::NormalizeNewFilesLine(p);
    if (!again || *again != p) std::abort();
}

std::vector<std::string> Parse(std::string_view text, std::size_t chunk) {
    bv::NewFilesParser parser;
    std::vector<std::string> out;
    auto take = [&](std::string path) { out.push_back(std::move(path)); };
    for (std::size_t at = 0; at < text.size(); at += chunk)
        parser.Feed(text.substr(at, chunk), take);
    parser.Finish(take);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t chunk = data[0] % 17 + 1;
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::vector<std::string> whole = Parse(text, text.size() ? text.size() : 1);
    for (const auto& p : whole)
        CheckPath(p);
    if (Parse(text, chunk) != whole) std::abort();
    // The directory test never reads outside either text.
    const std::size_t half = text.size() / 2;
    (void)bv::IsPathWithinDirectory(text.substr(0, half), text.substr(half));
    return 0;
}
