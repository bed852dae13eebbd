// Scenario scripts: the parser answers commands or one error for any bytes, never reads past the input,
// and a script it accepts parses again to the same commands.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/common/scenario_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = bvtools::ParseScript(text);
    std::size_t lines = 1;
    for (char c : text)
        if (c == '\n') ++lines;
    if (parsed.error) {
        if (!parsed.commands.empty() || parsed.error->line < 1 ||
            static_cast<std::size_t>(parsed.error->line) > lines || parsed.error->reason.empty())
            std::abort();
        return 0;
    }
    int previous = 0;
    for (const auto& c : parsed.commands) {
        if (c.line <= previous || static_cast<std::size_t>(c.line) > lines) std::abort();
        previous = c.line;
        if (c.verb == bvtools::ScriptVerb::Key && c.keys.size() != c.args.size()) std::abort();
    }
    auto again = bvtools::ParseScript(text);
    if (again.error || again.commands.size() != parsed.commands.size()) std::abort();
    return 0;
}
