// Requests to the protection driver "\\.\BVVXD". Every request opens the device anew, sends one
// DeviceIoControl and closes the device again; without the driver every request fails, and the callers
// turn a failure into the database error 26.
#pragma once

#include <cstdint>
#include <string_view>

#include "database/db_error.h"
#include "w95/windows.h"

namespace bv {

inline constexpr char kDriverDevicePath[] = "\\\\.\\BVVXD";

// The control codes the system sends.
enum DriverControlCode : w95::DWORD {
    DriverGetState = 7,           // out: two 16-bit words, protection active and floppy-boot protection
    DriverSmartSave = 8,          // in: 32-bit 1 (a save is under way) or 0
    DriverAdminAccess = 9,        // in: 32-bit 1 raises administrator access (protection suspended), 0 lowers
    DriverPasswords = 10,         // in: 40 bytes; out: the 34-byte password record written back
    DriverDriveMask = 11,         // in: 32-bit drive-protection mask
    DriverFloppyBootSetting = 12, // in: 32-bit hard-disk-protection-when-starting-from-floppy setting
    DriverApplicationAccess = 13, // in: 32-bit 1 or 0, sent together with code 9 by the hook library
};
inline constexpr w95::DWORD kDriverPasswordInputSize = 40;
inline constexpr w95::DWORD kDriverPasswordRecordSize = 34;

// One request: CreateFileA("\\.\BVVXD", 0, 0, OPEN_ALWAYS), DeviceIoControl, CloseHandle. Returns
// DeviceIoControl's success flag (FALSE when the device cannot be opened).
w95::BOOL SendDriverRequest(w95::DWORD code, void* in, w95::DWORD in_size, void* out, w95::DWORD out_size,
                            w95::DWORD* bytes_returned);
// A request with one 32-bit input value: DbOk, or DbDriverRequestFailed (26).
DbError SendDriverValue(w95::DWORD code, w95::DWORD value);

// The six one-line operations of the hook library and the database writers.
inline DbError RaiseDriverAdminAccess() {
    return SendDriverValue(DriverAdminAccess, 1);
}
inline DbError LowerDriverAdminAccess() {
    return SendDriverValue(DriverAdminAccess, 0);
}
inline DbError StartDriverSmartSave() {
    return SendDriverValue(DriverSmartSave, 1);
}
inline DbError StopDriverSmartSave() {
    return SendDriverValue(DriverSmartSave, 0);
}
inline DbError RaiseDriverApplicationAccess() {
    return SendDriverValue(DriverApplicationAccess, 1);
}
inline DbError LowerDriverApplicationAccess() {
    return SendDriverValue(DriverApplicationAccess, 0);
}

// Code 7: the driver's state. DbOk with both words; DbDriverRequestFailed (26) when the request fails;
// DbPinwheelMissing (12) when it succeeds with no bytes returned.
DbError GetDriverState(w95::WORD* protection_active, w95::WORD* floppy_boot_protection);
// Code 11 and code 12.
inline DbError SetDriverDriveMask(w95::DWORD mask) {
    return SendDriverValue(DriverDriveMask, mask);
}
inline DbError SetDriverFloppyBootSetting(w95::DWORD setting) {
    return SendDriverValue(DriverFloppyBootSetting, setting);
}
// Code 10: hands the backup password and the control-program password (each at most 16 characters, sent
// upper-cased in 17-byte fields) to the driver; `record` (34 bytes, may be null) receives what it wrote back.
DbError SendDriverPasswords(std::string_view backup_password, std::string_view control_password,
                            std::uint8_t* record);

} // namespace bv
