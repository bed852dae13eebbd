// Installer parameter texts: splitting into fields and patterns, and the variable table fed with them,
// must never read or write outside their buffers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "setup/call_block.h"
#include "setup/parameters.h"
#include "setup/rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto fields = bv::SplitParameterFields(text);
    (void)bv::SplitPatterns(text);
    for (std::size_t n = 1; n <= 3; ++n) {
        if (auto required = bv::RequireFields(text.c_str(), n)) {
            (void)bv::IsBadUserDirectory((*required)[0], required->back());
            (void)bv::PasswordRuleFailure(required->back());
        }
    }
    // Slots sized from the input, each field stored as a variable.
    const unsigned name_width = size > 0 ? (data[0] % 16) + 1 : 1;
    const unsigned value_width = size > 1 ? (data[1] % 32) + 1 : 1;
    const unsigned capacity = 4;
    std::vector<char> names(capacity * name_width), values(capacity * value_width);
    bv::InstallerCallBlock block;
    block.capacity = capacity;
    block.name_width = name_width;
    block.value_width = value_width;
    block.names = names.data();
    block.values = values.data();
    for (const auto& f : fields) {
        if (!f) continue;
        bv::SetVariable(block, *f, text);
        bv::AddVariable(block, *f, *f);
    }
    return 0;
}
