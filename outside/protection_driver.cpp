#include "outside/protection_driver.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "database/database.h"
#include "w95/sim/devices.h"
#include "w95/sim/fs_events.h"
#include "w95/sim/session.h"
#include "w95/windows.h"

namespace outside {

namespace {

using w95::BOOL;
using w95::DWORD;

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; };
        if (up(a[i]) != up(b[i])) return false;
    }
    return true;
}

// Appends one line to the log block; when the block is full the oldest lines make room.
void WriteLog(ProtectionDriverState& state, std::string line) {
    if (!state.log) return;
    line += "\r\n";
    constexpr std::size_t capacity = kDriverLogSize - 1; // the text stays zero-terminated
    if (line.size() > capacity) line.resize(capacity);
    char* text = reinterpret_cast<char*>(state.log);
    std::size_t length = strnlen(text, capacity);
    if (length + line.size() > capacity) {
        std::size_t drop = length + line.size() - capacity;
        // Drop whole lines: up to the end of the line that holds the last byte to go.
        std::string_view old(text, length);
        std::size_t end = old.find("\r\n", drop > 2 ? drop - 2 : 0);
        drop = end == std::string_view::npos ? length : end + 2;
        std::memmove(text, text + drop, length - drop);
        length -= drop;
        std::memset(text + length, 0, kDriverLogSize - length);
    }
    std::memcpy(text + length, line.data(), line.size());
    text[length + line.size()] = '\0';
}

bool ReadDword(const void* in, DWORD in_size, DWORD* value) {
    if (!in || in_size < 4) return false;
    const auto* b = static_cast<const std::uint8_t*>(in);
    *value = static_cast<DWORD>(b[0]) | (static_cast<DWORD>(b[1]) << 8) | (static_cast<DWORD>(b[2]) << 16) |
             (static_cast<DWORD>(b[3]) << 24);
    return true;
}

BOOL Refuse(ProtectionDriverState& state, std::string line, DWORD error) {
    WriteLog(state, std::move(line));
    w95::SetLastError(error);
    return w95::FALSE;
}

BOOL HandleRequest(ProtectionDriverState& state, DWORD code, const void* in, DWORD in_size, void* out,
                   DWORD out_size, DWORD* bytes_returned) {
    if (bytes_returned) *bytes_returned = 0;
    char line[160];
    DWORD value = 0;
    switch (code) {
    case bv::DriverGetState: {
        if (!out || out_size < 4)
            return Refuse(state, "Request 7 (state) refused: output smaller than 4 bytes",
                          w95::ERROR_INSUFFICIENT_BUFFER);
        auto* b = static_cast<std::uint8_t*>(out);
        const w95::WORD active = state.protection_active ? 1 : 0;
        const auto floppy = static_cast<w95::WORD>(state.floppy_boot_setting);
        b[0] = static_cast<std::uint8_t>(active);
        b[1] = 0;
        b[2] = static_cast<std::uint8_t>(floppy & 0xFF);
        b[3] = static_cast<std::uint8_t>(floppy >> 8);
        if (bytes_returned) *bytes_returned = 4;
        std::snprintf(line, sizeof line, "Request 7 (state): protection %u, floppy boot protection %u",
                      unsigned{active}, unsigned{floppy});
        WriteLog(state, line);
        return w95::TRUE;
    }
    case bv::DriverPasswords: {
        if (!in || in_size < bv::kDriverPasswordInputSize)
            return Refuse(state, "Request 10 (passwords) refused: input smaller than 40 bytes",
                          w95::ERROR_INVALID_PARAMETER);
        if (!out || out_size < bv::kDriverPasswordRecordSize)
            return Refuse(state, "Request 10 (passwords) refused: output smaller than 34 bytes",
                          w95::ERROR_INSUFFICIENT_BUFFER);
        ReadDword(in, in_size, &value);
        if (value != 1) {
            std::snprintf(line, sizeof line, "Request 10 (passwords) refused: function %lu",
                          static_cast<unsigned long>(value));
            return Refuse(state, line, w95::ERROR_INVALID_PARAMETER);
        }
        std::memcpy(state.password_record.data(), static_cast<const std::uint8_t*>(in) + 4,
                    bv::kDriverPasswordRecordSize);
        state.password_record_set = true;
        std::memcpy(out, state.password_record.data(), bv::kDriverPasswordRecordSize);
        if (bytes_returned) *bytes_returned = bv::kDriverPasswordRecordSize;
        WriteLog(state, "Request 10 (passwords): record set");
        return w95::TRUE;
    }
    case bv::DriverSmartSave:
    case bv::DriverAdminAccess:
    case bv::DriverDriveMask:
    case bv::DriverFloppyBootSetting:
    case bv::DriverApplicationAccess: {
        const char* name = code == bv::DriverSmartSave           ? "smart-mode save"
                           : code == bv::DriverAdminAccess       ? "administrator access"
                           : code == bv::DriverDriveMask         ? "drive mask"
                           : code == bv::DriverFloppyBootSetting ? "floppy boot protection"
                                                                 : "application access";
        if (!ReadDword(in, in_size, &value)) {
            std::snprintf(line, sizeof line, "Request %lu (%s) refused: input smaller than 4 bytes",
                          static_cast<unsigned long>(code), name);
            return Refuse(state, line, w95::ERROR_INVALID_PARAMETER);
        }
        if (code == bv::DriverSmartSave) state.smart_save = value != 0;
        if (code == bv::DriverAdminAccess) state.admin_access = value != 0;
        if (code == bv::DriverDriveMask) state.drive_mask = value;
        if (code == bv::DriverFloppyBootSetting) state.floppy_boot_setting = value;
        if (code == bv::DriverApplicationAccess) state.application_access = value != 0;
        if (code == bv::DriverDriveMask)
            std::snprintf(line, sizeof line, "Request 11 (drive mask): 0x%08lX",
                          static_cast<unsigned long>(value));
        else
            std::snprintf(line, sizeof line, "Request %lu (%s): %lu", static_cast<unsigned long>(code), name,
                          static_cast<unsigned long>(value));
        WriteLog(state, line);
        return w95::TRUE;
    }
    default:
        std::snprintf(line, sizeof line, "Request %lu refused: unknown request",
                      static_cast<unsigned long>(code));
        return Refuse(state, line, w95::ERROR_INVALID_FUNCTION);
    }
}

// Appends one created path to NFILES.NFL through the platform, as the driver's own file I/O; the
// creation of NFILES.NFL itself is not recorded, and the caller's last error is kept.
void RecordNewFile(w95::sim::Session& session, ProtectionDriverState& state, const std::string& path) {
    if (!state.protection_active || state.admin_access || state.writing_record) return;
    if (path.size() < 3 || path[1] != ':' || path[2] != '\\') return; // drive paths only
    const w95::sim::DriveConfig* drive = session.machine().drive(static_cast<char>(std::toupper(path[0])));
    if (!drive || drive->kind != w95::sim::DriveKind::Fixed) return;
    if (SameTextIgnoringCase(path, state.new_files_path)) return;
    const DWORD saved_error = w95::GetLastError();
    state.writing_record = true;
    w95::HANDLE file = w95::CreateFileA(state.new_files_path.c_str(), w95::GENERIC_WRITE, 0, nullptr,
                                        w95::OPEN_ALWAYS, w95::FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != w95::INVALID_HANDLE_VALUE) {
        std::string line = path + "\r\n";
        DWORD written = 0;
        w95::SetFilePointer(file, 0, nullptr, w95::FILE_END);
        if (w95::WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
            written == line.size())
            ++state.recorded;
        w95::CloseHandle(file);
    }
    state.writing_record = false;
    w95::SetLastError(saved_error);
}

} // namespace

ProtectionDriverState& StartProtectionDriver(w95::sim::Session& session, ProtectionDriverOptions options) {
    ProtectionDriverState& state = session.Get<ProtectionDriverState>();
    if (state.started) return state;
    state.started = true;
    state.protection_active = options.protection_active;
    state.floppy_boot_setting = options.floppy_boot_setting;

    state.new_files_path = bv::GetInstallDirectory() + "LOCAL\\NFILES.NFL";

    const DWORD saved_error = w95::GetLastError();
    w95::HANDLE mapping = w95::CreateFileMappingA(w95::INVALID_HANDLE_VALUE, nullptr, w95::PAGE_READWRITE, 0,
                                                  kDriverLogSize, kDriverLogName);
    if (mapping) {
        state.log_mapping = session.handles().Get(mapping);
        state.log =
            static_cast<std::uint8_t*>(w95::MapViewOfFile(mapping, w95::FILE_MAP_ALL_ACCESS, 0, 0, 0));
        w95::CloseHandle(mapping);
    }
    w95::SetLastError(saved_error);

    w95::sim::RegisterDevice(session, kDriverDeviceName,
                             [&state](DWORD code, const void* in, DWORD in_size, void* out, DWORD out_size,
                                      DWORD* bytes_returned) {
                                 return HandleRequest(state, code, in, in_size, out, out_size,
                                                      bytes_returned);
                             });
    state.observer_id = w95::sim::AddFileCreatedObserver(
        session, [&session, &state](const std::string& path, bool /*is_directory*/) {
            RecordNewFile(session, state, path);
        });
    return state;
}

ProtectionDriverState* FindProtectionDriver(w95::sim::Session& session) {
    ProtectionDriverState* state = session.state().Find<ProtectionDriverState>();
    return state && state->started ? state : nullptr;
}

void SetProtectionActive(w95::sim::Session& session, bool active) {
    if (ProtectionDriverState* state = FindProtectionDriver(session)) state->protection_active = active;
}

std::string DriverLogText(w95::sim::Session& session) {
    ProtectionDriverState* state = FindProtectionDriver(session);
    if (!state || !state->log) return {};
    const char* text = reinterpret_cast<const char*>(state->log);
    return std::string(text, strnlen(text, kDriverLogSize));
}

} // namespace outside
