// The protection driver's least version: the device "\\.\BVVXD" that the hook library and the control
// program send requests 7-13 to, its message log in the shared block "Brimvault VxD Log", and its record
// of newly created files, NFILES.NFL in the database directory, which the clean sweep works through at
// the next start-up. It lives in a session: a program run without a started driver finds no device and
// every request fails.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "database/driver_requests.h"
#include "w95/types.h"

namespace w95::sim {
class Session;
class KernelObject;
} // namespace w95::sim

namespace outside {

inline constexpr char kDriverDeviceName[] = "BVVXD";
inline constexpr char kDriverLogName[] = "Brimvault VxD Log";
inline constexpr w95::DWORD kDriverLogSize = 65536;

// What the requests set, and what request 7 answers.
struct ProtectionDriverState {
    bool started = false;
    bool protection_active = true;
    w95::DWORD floppy_boot_setting = 1;
    bool admin_access = false;
    bool smart_save = false;
    w95::DWORD drive_mask = 0;
    bool application_access = false;
    std::array<std::uint8_t, bv::kDriverPasswordRecordSize> password_record{};
    bool password_record_set = false;
    // The full path of NFILES.NFL, fixed when the driver starts (database directory + NFILES.NFL).
    std::string new_files_path;
    // Files recorded since the driver started.
    std::size_t recorded = 0;
    // The log block, kept alive for as long as the session runs.
    std::shared_ptr<w95::sim::KernelObject> log_mapping;
    std::uint8_t* log = nullptr;
    int observer_id = 0;
    bool writing_record = false;
};

struct ProtectionDriverOptions {
    bool protection_active = true;
    w95::DWORD floppy_boot_setting = 1;
};

// Starts the driver in `session` (once; a second call only returns the state): registers the device,
// creates the log block and starts recording new files. Must be called with a running thread of the
// session (the log block is created through the platform's file-mapping calls).
ProtectionDriverState& StartProtectionDriver(w95::sim::Session& session,
                                             ProtectionDriverOptions options = {});
// The state of the session's driver; null when none was started.
ProtectionDriverState* FindProtectionDriver(w95::sim::Session& session);
// Switches protection on or off, as the driver's own protection switch would.
void SetProtectionActive(w95::sim::Session& session, bool active);
// The log block's text (up to its first NUL).
std::string DriverLogText(w95::sim::Session& session);

} // namespace outside
