// LockFile and UnlockFile over host open-file-description locks, which other host processes on the same
// machine directory see, and the bounded wait for a lock.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>

#include "w95/fs/fs_internal.h"
#include "w95/kernel/kernel.h"

namespace w95 {

using namespace fsi;

namespace {
constexpr std::uint64_t kMaxOffset = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());

std::uint64_t Join(DWORD low, DWORD high) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

// The end of a range, saturating at the largest offset the host knows.
std::uint64_t EndOf(const FileObject::Range& r) {
    return r.length > kMaxOffset - r.offset ? kMaxOffset : r.offset + r.length;
}

// Sets a host lock on `r` (F_WRLCK) or removes it (F_UNLCK) without waiting. 0 or errno.
int HostLock(int fd, const FileObject::Range& r, short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(r.offset);
    // A range reaching past the largest host offset is locked to the end of all offsets (length 0).
    fl.l_len = EndOf(r) == kMaxOffset ? 0 : static_cast<off_t>(r.length);
    fl.l_pid = 0;
    while (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

// The descriptor to lock on: locks that exclude others need a descriptor open for writing.
int LockDescriptor(FileObject& f) {
    if (f.lock_fd >= 0) return f.lock_fd;
    if (f.access & (GENERIC_WRITE | GENERIC_ALL)) return f.lock_fd = f.fd;
    // Its own open file description, so its locks belong to this handle alone.
    const std::string self = "/proc/self/fd/" + std::to_string(f.fd);
    f.lock_fd = ::open(self.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    return f.lock_fd;
}

// 0 or the Win32 error; the range read from the arguments.
DWORD ReadRange(DWORD off_low, DWORD off_high, DWORD len_low, DWORD len_high, FileObject::Range& r) {
    r = {Join(off_low, off_high), Join(len_low, len_high)};
    if (r.length == 0 || r.offset >= kMaxOffset) return ERROR_INVALID_PARAMETER;
    return 0;
}
} // namespace

BOOL LockFile(HANDLE hFile, DWORD dwFileOffsetLow, DWORD dwFileOffsetHigh, DWORD nNumberOfBytesToLockLow,
              DWORD nNumberOfBytesToLockHigh) {
    auto f = FileOf(hFile);
    if (!f) return FALSE;
    FileObject::Range r;
    if (DWORD e = ReadRange(dwFileOffsetLow, dwFileOffsetHigh, nNumberOfBytesToLockLow,
                            nNumberOfBytesToLockHigh, r))
        return Fail(e, FALSE);
    for (const auto& held : f->locks)
        if (r.offset < EndOf(held) && held.offset < EndOf(r)) return Fail(ERROR_LOCK_VIOLATION, FALSE);
    const int fd = LockDescriptor(*f);
    if (fd < 0) return Fail(ErrorFromErrno(errno), FALSE);
    if (int err = HostLock(fd, r, F_WRLCK))
        return Fail(err == EAGAIN || err == EACCES ? ERROR_LOCK_VIOLATION : ErrorFromErrno(err), FALSE);
    f->locks.push_back(r);
    SetLastError(0);
    return TRUE;
}

BOOL UnlockFile(HANDLE hFile, DWORD dwFileOffsetLow, DWORD dwFileOffsetHigh, DWORD nNumberOfBytesToUnlockLow,
                DWORD nNumberOfBytesToUnlockHigh) {
    auto f = FileOf(hFile);
    if (!f) return FALSE;
    const FileObject::Range r{Join(dwFileOffsetLow, dwFileOffsetHigh),
                              Join(nNumberOfBytesToUnlockLow, nNumberOfBytesToUnlockHigh)};
    auto it = std::find_if(f->locks.begin(), f->locks.end(), [&](const auto& held) {
        return held.offset == r.offset && held.length == r.length;
    });
    if (it == f->locks.end()) return Fail(ERROR_NOT_LOCKED, FALSE);
    if (int err = HostLock(f->lock_fd, r, F_UNLCK)) return Fail(ErrorFromErrno(err), FALSE);
    f->locks.erase(it);
    SetLastError(0);
    return TRUE;
}

BOOL LockFileWithin(HANDLE hFile, DWORD dwFileOffsetLow, DWORD dwFileOffsetHigh,
                    DWORD nNumberOfBytesToLockLow, DWORD nNumberOfBytesToLockHigh, DWORD dwMilliseconds) {
    using namespace std::chrono;
    // 1: locked; 0: held by another; -1: failed otherwise (the error set).
    auto attempt = [&] {
        if (LockFile(hFile, dwFileOffsetLow, dwFileOffsetHigh, nNumberOfBytesToLockLow,
                     nNumberOfBytesToLockHigh))
            return 1;
        return GetLastError() == ERROR_LOCK_VIOLATION ? 0 : -1;
    };
    const auto deadline = steady_clock::now() + milliseconds(dwMilliseconds);
    microseconds pause(200);
    for (int r = attempt();; r = attempt()) {
        if (r != 0) return r > 0 ? TRUE : FALSE;
        if (steady_clock::now() >= deadline) break;
        // The holder may be a thread of this session: let the others run and try again at once.
        Sleep(1);
        if (int again = attempt(); again != 0) return again > 0 ? TRUE : FALSE;
        // Or a program of another host process: give it real time, a little more after each try.
        const auto left = duration_cast<microseconds>(deadline - steady_clock::now());
        if (left.count() <= 0) break;
        const auto wait = std::min(pause, left);
        struct timespec ts {
            static_cast<time_t>(wait.count() / 1000000), static_cast<long>(wait.count() % 1000000) * 1000
        };
        while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
        }
        pause = std::min(pause * 2, microseconds(20000));
    }
    return Fail(ERROR_LOCK_VIOLATION, FALSE);
}

} // namespace w95
