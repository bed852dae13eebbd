// The simulated machine: what a machine directory holds (see ARCHITECTURE.md, "The machine directory").
// Simulation-only: system code never includes this header.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "w95/types.h"

namespace w95::sim {

enum class DriveKind { Floppy, Removable, Fixed, Remote, CdRom, RamDisk };

struct DriveConfig {
    char letter = 'C'; // upper case
    DriveKind kind = DriveKind::Fixed;
    std::filesystem::path host; // host folder (absolute)
    DWORD serial = 0;           // volume serial number
    std::string label;          // volume label
    bool media_present = true;
    bool write_protected = false; // media that refuses writes (ERROR_WRITE_PROTECT)
    // The host folder may lie outside the machine directory ("outside_machine": true in machine.json);
    // otherwise one that does is refused.
    bool outside_machine = false;
};

struct ShareConfig {
    std::string unc;            // \\SERVER\SHARE, as configured
    std::filesystem::path host; // host folder (absolute)
    std::string password;       // empty: none
    bool read_only = false;     // every write through the share is refused (ERROR_ACCESS_DENIED)
};

struct MachineConfig {
    std::string computer_name = "BRIMLAB01";
    std::string user_name = "Pupil";
    DWORD version_major = 4;
    DWORD version_minor = 0;
    DWORD build = 950;
    DWORD processor_type = 586; // PROCESSOR_INTEL_PENTIUM
    DWORD color_bits = 8;       // the display's colour depth (bits per pixel): 4, 8, 16, 24 or 32
    std::string windows_dir = "C:\\WINDOWS";
    std::string system_dir = "C:\\WINDOWS\\SYSTEM";
    std::vector<DriveConfig> drives;
    std::vector<ShareConfig> shares;
};

// A machine directory opened for use.
class Machine {
public:
    // Reads DIR's configuration. Returns nullopt and sets `error` to a message naming the file and the
    // problem when it is missing or malformed, when machine.json is not a regular file (a symbolic link, a
    // FIFO ...), or when a drive's host folder is a symbolic link, not a folder, or outside DIR without
    // "outside_machine". Drive host folders are resolved here, once, to their real paths.
    static std::optional<Machine> Open(const std::filesystem::path& dir, std::string* error);

    // As Open, from the text of a machine.json of the machine directory `abs` (absolute).
    static std::optional<Machine> FromText(const std::filesystem::path& abs, std::string_view text,
                                           std::string* error);
    // The text Save writes.
    std::string ConfigText() const;

    // The configuration of a new machine: A: (floppy) and C: (fixed) in DIR/A and DIR/C.
    static MachineConfig DefaultConfig();
    // Creates a machine directory: configuration, drive folders, the Windows and system directories.
    // Refuses a directory that holds anything but empty folders (a machine or other files) unless
    // `overwrite`.
    static std::optional<Machine> Create(const std::filesystem::path& dir, MachineConfig config,
                                         bool overwrite, std::string* error);
    // Writes the configuration file (complete new file, created exclusively beside it, then replace); a
    // symbolic link in the place of either file is refused.
    bool Save(std::string* error) const;

    // Resolves --machine DIR, else $BRIMVAULT_MACHINE, else ./machine.
    static std::filesystem::path ResolveDirectory(const std::string& option);

    const std::filesystem::path& directory() const { return dir_; }
    const MachineConfig& config() const { return config_; }
    MachineConfig& config() { return config_; }
    std::filesystem::path config_file() const { return dir_ / "machine.json"; }
    std::filesystem::path registry_file() const { return dir_ / "registry.db"; }

    const DriveConfig* drive(char letter) const;

    Machine() = default;
    Machine(std::filesystem::path dir, MachineConfig config)
        : dir_(std::move(dir)), config_(std::move(config)) {}

private:
    std::filesystem::path dir_;
    MachineConfig config_;
};

} // namespace w95::sim
