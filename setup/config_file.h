// Rewriting C:\CONFIG.SYS on the machine: the new file is completed beside the old one and then takes its
// place, so that C:\CONFIG.SYS is never half-written or missing, whatever fails.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bv {

inline constexpr char kConfigSysPath[] = "C:\\CONFIG.SYS";

// Rewrites the file at `path` (RewriteConfigSys) with or without the driver line. A missing file counts
// as an empty one. 0 on success; 6 when anything failed, the file then being exactly as before.
int RewriteConfigSysFile(const char* path, std::optional<std::string_view> driver);

} // namespace bv
