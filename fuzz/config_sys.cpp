// CONFIG.SYS contents: the rewrite keeps every line it does not drop and never reads past the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "setup/config_sys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto without = bv::RewriteConfigSys(text, std::nullopt);
    auto with = bv::RewriteConfigSys(text, "C:\\BV95\\BRIMDRV.SYS");
    // The rewrite with the driver is the two driver lines followed by the rewrite without it.
    constexpr std::string_view head = "SWITCHES= /F /N\r\nDEVICE=C:\\BV95\\BRIMDRV.SYS\r\n";
    if (with.size() != head.size() + without.size() || !std::string_view(with).starts_with(head) ||
        std::string_view(with).substr(head.size()) != without)
        std::abort();
    // A second pass removes nothing more: the result is stable.
    if (bv::RewriteConfigSys(without, std::nullopt) != without) std::abort();
    return 0;
}
