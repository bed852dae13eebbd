// The CONFIG.SYS rewrite for the protection driver BRIMDRV.SYS, over the file's bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bv {

// The driver's file name, appended to the installation directory.
inline constexpr std::string_view kDriverFileName = "BRIMDRV.SYS";

// The driver path for an installation directory: directory + "\" (when it has none) + "BRIMDRV.SYS".
std::string DriverPath(std::string_view install_dir);

// The new CONFIG.SYS for the old file's bytes. With `driver`, the file starts with "SWITCHES= /F /N" and
// "DEVICE=" + driver. Every old line is kept in its own case except: a DEVICE= line naming BRIMDRV.SYS is
// dropped; a SWITCHES line loses its /F and /N switches and is dropped when no other switch is left.
// Comment lines (REM, ";") always stay. Lines end in CR LF; a last line without a line end, long lines and
// any byte values are kept whole.
std::string RewriteConfigSys(std::string_view old_file, std::optional<std::string_view> driver);

} // namespace bv
