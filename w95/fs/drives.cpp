// Drives and volumes: GetDriveTypeA, GetLogicalDrives, GetVolumeInformationA, GetDiskFreeSpaceA.
#include <sys/statvfs.h>

#include <cstring>
#include <filesystem>

#include "w95/fs/fs_internal.h"

namespace w95 {

using namespace fsi;

namespace {
// The root a drive call names: "C:\" (also "C:" and "c:\"), "\\SERVER\SHARE\", or null for the current
// drive. 0 or the error; `require_slash` refuses "C:" as GetVolumeInformationA does.
DWORD ParseRoot(LPCSTR root, WinPath& path, bool require_slash) {
    if (!root) {
        path = WinPath{};
        path.letter = Process().drive;
        return 0;
    }
    std::string_view r = root;
    if (r.size() >= 2 && r[1] == ':' && std::isalpha(static_cast<unsigned char>(r[0]))) {
        if (r.size() == 2 && require_slash) return ERROR_INVALID_NAME;
        if (r.size() > 3 || (r.size() == 3 && r[2] != '\\' && r[2] != '/')) return ERROR_INVALID_NAME;
        path = WinPath{};
        path.letter = Upper(r[0]);
        return 0;
    }
    if (DWORD e = ParsePath(root, path)) return e;
    if (path.letter || !path.parts.empty()) return ERROR_INVALID_NAME;
    return 0;
}

DWORD DrivesMask() {
    sim::Session& s = sim::RequireSession();
    DWORD mask = 0;
    for (const auto& d : s.machine().config().drives)
        mask |= 1u << (d.letter - 'A');
    if (auto* st = s.state().Find<FsState>())
        for (const auto& c : st->connections)
            if (c.letter) mask |= 1u << (c.letter - 'A');
    return mask;
}
} // namespace

UINT GetDriveTypeA(LPCSTR lpRootPathName) {
    WinPath path;
    if (ParseRoot(lpRootPathName, path, false)) return DRIVE_NO_ROOT_DIR;
    Volume vol;
    DWORD e = OpenVolume(path, vol, false);
    if (e == ERROR_INVALID_DRIVE || e == ERROR_BAD_NETPATH || e == ERROR_BAD_NET_NAME)
        return DRIVE_NO_ROOT_DIR;
    return vol.drive_type;
}

DWORD GetLogicalDrives() {
    return DrivesMask();
}

DWORD GetLogicalDriveStringsA(DWORD nBufferLength, LPSTR lpBuffer) {
    std::string all;
    DWORD mask = DrivesMask();
    for (int i = 0; i < 26; ++i)
        if (mask & (1u << i)) {
            all += static_cast<char>('A' + i);
            all += ":\\";
            all += '\0';
        }
    if (!lpBuffer || nBufferLength < all.size() + 1) return static_cast<DWORD>(all.size() + 1);
    std::memcpy(lpBuffer, all.data(), all.size());
    lpBuffer[all.size()] = '\0';
    return static_cast<DWORD>(all.size());
}

BOOL GetVolumeInformationA(LPCSTR lpRootPathName, LPSTR lpVolumeNameBuffer, DWORD nVolumeNameSize,
                           LPDWORD lpVolumeSerialNumber, LPDWORD lpMaximumComponentLength,
                           LPDWORD lpFileSystemFlags, LPSTR lpFileSystemNameBuffer,
                           DWORD nFileSystemNameSize) {
    WinPath path;
    if (DWORD e = ParseRoot(lpRootPathName, path, true)) return Fail(e, FALSE);
    Volume vol;
    if (DWORD e = OpenVolume(path, vol, false)) return Fail(e, FALSE);
    std::string label;
    DWORD serial = 0;
    if (vol.drive) {
        label = ToUpper(vol.drive->label);
        serial = vol.drive->serial;
    } else if (vol.share) {
        // A share's serial number comes from its name, so that it stays the same.
        for (char c : ToUpper(vol.share->unc))
            serial = serial * 31 + static_cast<unsigned char>(c);
    }
    const char* fs_name = vol.drive_type == DRIVE_CDROM ? "CDFS" : "FAT";
    if (lpVolumeNameBuffer && nVolumeNameSize) {
        if (label.size() + 1 > nVolumeNameSize) return Fail(ERROR_MORE_DATA, FALSE);
        std::memcpy(lpVolumeNameBuffer, label.c_str(), label.size() + 1);
    }
    if (lpFileSystemNameBuffer && nFileSystemNameSize) {
        if (std::strlen(fs_name) + 1 > nFileSystemNameSize) return Fail(ERROR_MORE_DATA, FALSE);
        std::memcpy(lpFileSystemNameBuffer, fs_name, std::strlen(fs_name) + 1);
    }
    if (lpVolumeSerialNumber) *lpVolumeSerialNumber = serial;
    if (lpMaximumComponentLength) *lpMaximumComponentLength = 255;
    if (lpFileSystemFlags)
        *lpFileSystemFlags = vol.drive_type == DRIVE_CDROM ? FS_CASE_IS_PRESERVED
                                                           : FS_CASE_IS_PRESERVED | FS_UNICODE_STORED_ON_DISK;
    SetLastError(0);
    return TRUE;
}

BOOL GetDiskFreeSpaceA(LPCSTR lpRootPathName, LPDWORD lpSectorsPerCluster, LPDWORD lpBytesPerSector,
                       LPDWORD lpNumberOfFreeClusters, LPDWORD lpTotalNumberOfClusters) {
    WinPath path;
    if (DWORD e = ParseRoot(lpRootPathName, path, false)) return Fail(e, FALSE);
    Volume vol;
    if (DWORD e = OpenVolume(path, vol, false)) return Fail(e, FALSE);
    DWORD sectors = 64, bytes = 512, total = 0, free = 0;
    if (vol.drive && vol.drive->kind == sim::DriveKind::Floppy) {
        // A 1.44 MB diskette: what its files take is used, the rest free.
        sectors = 1;
        total = 2847;
        std::uint64_t used = 0;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(vol.host, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            std::error_code ec2;
            if (it->is_regular_file(ec2)) used += (it->file_size(ec2) + 511) / 512;
        }
        free = used >= total ? 0 : total - static_cast<DWORD>(used);
    } else {
        struct statvfs sv;
        if (::statvfs(vol.host.c_str(), &sv) != 0) return Fail(ErrorFromErrno(errno), FALSE);
        // FAT16 reports at most 65,535 clusters of 32 KB (2 GB).
        const std::uint64_t cluster = std::uint64_t{sectors} * bytes;
        auto clamp = [&](std::uint64_t blocks) {
            std::uint64_t n = blocks * sv.f_frsize / cluster;
            return static_cast<DWORD>(n > 65535 ? 65535 : n);
        };
        total = clamp(sv.f_blocks);
        free = clamp(sv.f_bavail);
    }
    if (lpSectorsPerCluster) *lpSectorsPerCluster = sectors;
    if (lpBytesPerSector) *lpBytesPerSector = bytes;
    if (lpNumberOfFreeClusters) *lpNumberOfFreeClusters = free;
    if (lpTotalNumberOfClusters) *lpTotalNumberOfClusters = total;
    SetLastError(0);
    return TRUE;
}

} // namespace w95
