// The installation utility's small rules: passwords, user directories, processor and system names.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "w95/types.h"

namespace bv {

// The backup password a group has when none was set: nine control characters, so it can never be typed.
inline constexpr std::array<char, 9> kDefaultBackupPassword = {0x02, 0x07, 0x11, 0x06, 0x0E,
                                                               0x03, 0x1A, 0x0F, 0x14};
inline constexpr std::string_view DefaultBackupPassword() {
    return {kDefaultBackupPassword.data(), kDefaultBackupPassword.size()};
}

// The password rule: 0 when `password` passes, else the id of the message that names the first failure
// (length 4-16, only letters, digits, blanks and punctuation, no blank, no comma).
int PasswordRuleFailure(std::string_view password);

// True when `text` holds a blank or a comma.
bool ContainsBlankOrComma(std::string_view text);

// A user directory is bad when it is a drive root (three characters), lies on a floppy drive (A: or B:,
// either case), or is a leading part of the reference path (ignoring case).
bool IsBadUserDirectory(std::string_view reference, std::string_view user_dir);

// The installer's name of a processor type of GetSystemInfo ("I386", "I486", "PENTIUM", "R4000",
// "ALPHA"); none for any other type.
std::optional<std::string_view> ProcessorName(w95::DWORD processor_type);

// The installer's name of the database's operating-system type byte.
std::string_view OsTypeName(w95::BYTE os_type);

} // namespace bv
