// CreateFileA, ReadFile, WriteFile and the calls on open files; DeleteFileA, CopyFileA, MoveFileA.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "w95/fs/fs_internal.h"
#include "w95/sim/fs_events.h"

namespace w95 {

using namespace fsi;

namespace {
constexpr DWORD kCreateAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

bool Writes(DWORD access) {
    return access & (GENERIC_WRITE | GENERIC_ALL);
}
bool Reads(DWORD access) {
    return access & (GENERIC_READ | GENERIC_ALL | GENERIC_EXECUTE);
}

void Created(const Volume& vol, const std::string& dir_rel, const std::string& name, bool is_dir) {
    AssignAlias(vol, dir_rel, name);
    std::string path = LongPath(vol, JoinRel(dir_rel, name));
    Record(is_dir ? "dir.create" : "file.create", path);
    sim::NotifyFileCreated(sim::RequireSession(), path, is_dir);
}

// Copies the bytes of one open host file to another; false with errno on failure.
bool CopyBytes(int from, int to) {
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(from, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(to, buf + done, static_cast<std::size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            done += w;
        }
    }
}

std::string ParentOf(const std::string& rel) {
    std::size_t slash = rel.rfind('/');
    return slash == std::string::npos ? std::string() : rel.substr(0, slash);
}
std::string NameOf(const std::string& rel) {
    std::size_t slash = rel.rfind('/');
    return slash == std::string::npos ? rel : rel.substr(slash + 1);
}
} // namespace

std::shared_ptr<FileObject> fsi::FileOf(HANDLE h) {
    auto f = sim::RequireSession().handles().GetAs<FileObject>(h);
    if (!f) SetLastError(ERROR_INVALID_HANDLE);
    return f;
}

HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES,
                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE) {
    if (lpFileName && std::strncmp(lpFileName, "\\\\.\\", 4) == 0) return OpenDevice(lpFileName + 4);
    if (dwCreationDisposition < CREATE_NEW || dwCreationDisposition > TRUNCATE_EXISTING)
        return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    const DWORD disp = dwCreationDisposition;
    const bool truncates = disp == CREATE_ALWAYS || disp == TRUNCATE_EXISTING;
    const bool modifies = Writes(dwDesiredAccess) || truncates || disp == CREATE_NEW;

    WinPath path;
    if (DWORD e = ParsePath(lpFileName, path)) return Fail(e, INVALID_HANDLE_VALUE);
    Volume vol;
    if (DWORD e = OpenVolume(path, vol, modifies)) return Fail(e, INVALID_HANDLE_VALUE);
    Found parent;
    std::string name;
    bool exists;
    struct stat st;
    if (DWORD e = LookupForCreate(vol, path, parent, name, exists, st)) return Fail(e, INVALID_HANDLE_VALUE);
    const std::string rel = JoinRel(parent.rel, name);

    int flags = Writes(dwDesiredAccess) ? (Reads(dwDesiredAccess) ? O_RDWR : O_WRONLY) : O_RDONLY;
    int fd;
    DWORD result_error = 0;
    if (exists) {
        if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
        if (disp == CREATE_NEW) return Fail(ERROR_FILE_EXISTS, INVALID_HANDLE_VALUE);
        DWORD attrs = ReadAttributes(vol, rel, st);
        if ((attrs & FILE_ATTRIBUTE_READONLY) && (Writes(dwDesiredAccess) || truncates))
            return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
        if (DWORD e = CheckSharing(st.st_dev, st.st_ino, dwDesiredAccess, dwShareMode))
            return Fail(e, INVALID_HANDLE_VALUE);
        if (truncates && !Writes(dwDesiredAccess)) flags = O_RDWR;
        fd = OpenBeneath(vol, rel, flags | (truncates ? O_TRUNC : 0) | O_NONBLOCK);
        if (fd < 0) return Fail(ErrorFromErrno(errno), INVALID_HANDLE_VALUE);
        if (!S_ISREG(st.st_mode)) {
            ::close(fd);
            return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
        }
        if (disp == CREATE_ALWAYS)
            WriteAttributes(vol, rel, (dwFlagsAndAttributes & kCreateAttributes) | FILE_ATTRIBUTE_ARCHIVE);
        if (disp == CREATE_ALWAYS || disp == OPEN_ALWAYS) result_error = ERROR_ALREADY_EXISTS;
    } else {
        if (disp == OPEN_EXISTING || disp == TRUNCATE_EXISTING)
            return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
        if (!modifies)
            if (DWORD e = OpenVolume(path, vol, true)) return Fail(e, INVALID_HANDLE_VALUE);
        fd = OpenBeneath(vol, rel, flags | O_CREAT | O_EXCL, 0666);
        if (fd < 0) return Fail(ErrorFromErrno(errno), INVALID_HANDLE_VALUE);
        ::fstat(fd, &st);
        WriteAttributes(vol, rel, (dwFlagsAndAttributes & kCreateAttributes) | FILE_ATTRIBUTE_ARCHIVE);
        Created(vol, parent.rel, name, false);
    }
    auto file = std::make_shared<FileObject>();
    file->fd = fd;
    file->access = dwDesiredAccess;
    file->vol = vol;
    file->rel = rel;
    file->path = LongPath(vol, rel);
    file->archived = !exists || disp == CREATE_ALWAYS;
    file->open = RecordOpen(st.st_dev, st.st_ino, dwDesiredAccess, dwShareMode);
    sim::Session& s = sim::RequireSession();
    HANDLE h = s.handles().Add(std::move(file), s.current_process() ? s.current_process()->id() : 0);
    SetLastError(result_error);
    return h;
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped) {
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
    auto f = FileOf(hFile);
    if (!f) return FALSE;
    if (lpOverlapped) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (!Reads(f->access)) return Fail(ERROR_ACCESS_DENIED, FALSE);
    if (!lpBuffer && nNumberOfBytesToRead) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    DWORD total = 0;
    while (total < nNumberOfBytesToRead) {
        ssize_t n = ::read(f->fd, static_cast<char*>(lpBuffer) + total, nNumberOfBytesToRead - total);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (lpNumberOfBytesRead) *lpNumberOfBytesRead = total;
            return Fail(ErrorFromErrno(errno), FALSE);
        }
        if (n == 0) break;
        total += static_cast<DWORD>(n);
    }
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = total;
    SetLastError(0);
    return TRUE;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped) {
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
    auto f = FileOf(hFile);
    if (!f) return FALSE;
    if (lpOverlapped) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (!Writes(f->access)) return Fail(ERROR_ACCESS_DENIED, FALSE);
    if (!lpBuffer && nNumberOfBytesToWrite) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    DWORD total = 0;
    while (total < nNumberOfBytesToWrite) {
        ssize_t n = ::write(f->fd, static_cast<const char*>(lpBuffer) + total, nNumberOfBytesToWrite - total);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = total;
            return Fail(ErrorFromErrno(errno), FALSE);
        }
        total += static_cast<DWORD>(n);
    }
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = total;
    if (!f->archived && total > 0) {
        // A written file is marked for backup once.
        f->archived = true;
        struct stat st;
        if (::fstat(f->fd, &st) == 0) {
            DWORD attrs = ReadAttributes(f->vol, f->rel, st);
            if (!(attrs & FILE_ATTRIBUTE_ARCHIVE))
                WriteAttributes(f->vol, f->rel, (attrs & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_ARCHIVE);
        }
    }
    SetLastError(0);
    return TRUE;
}

DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod) {
    auto f = FileOf(hFile);
    if (!f) return INVALID_SET_FILE_POINTER;
    std::int64_t distance =
        lpDistanceToMoveHigh
            ? static_cast<std::int64_t>(
                  (static_cast<std::uint64_t>(static_cast<DWORD>(*lpDistanceToMoveHigh)) << 32) |
                  static_cast<DWORD>(lDistanceToMove))
            : static_cast<std::int64_t>(lDistanceToMove);
    int whence = dwMoveMethod == FILE_BEGIN     ? SEEK_SET
                 : dwMoveMethod == FILE_CURRENT ? SEEK_CUR
                 : dwMoveMethod == FILE_END     ? SEEK_END
                                                : -1;
    if (whence < 0) return Fail(ERROR_INVALID_PARAMETER, INVALID_SET_FILE_POINTER);
    off_t base = whence == SEEK_SET ? 0 : ::lseek(f->fd, 0, whence);
    if (base < 0 || base + distance < 0) return Fail(ERROR_NEGATIVE_SEEK, INVALID_SET_FILE_POINTER);
    off_t pos = ::lseek(f->fd, static_cast<off_t>(base + distance), SEEK_SET);
    if (pos < 0) return Fail(ErrorFromErrno(errno), INVALID_SET_FILE_POINTER);
    if (lpDistanceToMoveHigh)
        *lpDistanceToMoveHigh = static_cast<LONG>(static_cast<std::uint64_t>(pos) >> 32);
    SetLastError(0);
    return static_cast<DWORD>(pos);
}

BOOL SetEndOfFile(HANDLE hFile) {
    auto f = FileOf(hFile);
    if (!f) return FALSE;
    if (!Writes(f->access)) return Fail(ERROR_ACCESS_DENIED, FALSE);
    off_t pos = ::lseek(f->fd, 0, SEEK_CUR);
    if (pos < 0 || ::ftruncate(f->fd, pos) != 0) return Fail(ErrorFromErrno(errno), FALSE);
    return TRUE;
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
    auto f = FileOf(hFile);
    if (!f) return INVALID_FILE_SIZE;
    struct stat st;
    if (::fstat(f->fd, &st) != 0) return Fail(ErrorFromErrno(errno), INVALID_FILE_SIZE);
    auto size = static_cast<std::uint64_t>(st.st_size);
    if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
    SetLastError(0);
    return static_cast<DWORD>(size);
}

BOOL FlushFileBuffers(HANDLE hFile) {
    auto f = FileOf(hFile);
    if (!f) return FALSE;
    if (!Writes(f->access)) return Fail(ERROR_ACCESS_DENIED, FALSE);
    // Written bytes are in the host's page cache, which every program of the machine already sees; a
    // power cut is not part of the simulation, so nothing more is needed.
    return TRUE;
}

namespace {
FILETIME ToFileTime(const struct timespec& t) {
    // 100-nanosecond intervals since 1 January 1601.
    std::uint64_t v = (static_cast<std::uint64_t>(t.tv_sec) + 11644473600ull) * 10000000ull +
                      static_cast<std::uint64_t>(t.tv_nsec) / 100;
    return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
}
} // namespace

BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                 LPFILETIME lpLastWriteTime) {
    auto f = FileOf(hFile);
    if (!f) return FALSE;
    struct stat st;
    if (::fstat(f->fd, &st) != 0) return Fail(ErrorFromErrno(errno), FALSE);
    if (lpCreationTime) *lpCreationTime = ToFileTime(st.st_mtim);
    if (lpLastAccessTime) *lpLastAccessTime = ToFileTime(st.st_atim);
    if (lpLastWriteTime) *lpLastWriteTime = ToFileTime(st.st_mtim);
    return TRUE;
}

BOOL DeleteFileA(LPCSTR lpFileName) {
    WinPath path;
    if (DWORD e = ParsePath(lpFileName, path)) return Fail(e, FALSE);
    Volume vol;
    if (DWORD e = OpenVolume(path, vol, true)) return Fail(e, FALSE);
    Found found;
    if (DWORD e = Lookup(vol, path, found)) return Fail(e, FALSE);
    if (S_ISDIR(found.st.st_mode) || path.parts.empty()) return Fail(ERROR_ACCESS_DENIED, FALSE);
    if (ReadAttributes(vol, found.rel, found.st) & FILE_ATTRIBUTE_READONLY)
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    if (IsOpen(found.st.st_dev, found.st.st_ino)) return Fail(ERROR_SHARING_VIOLATION, FALSE);
    int dfd = OpenBeneath(vol, ParentOf(found.rel), O_RDONLY | O_DIRECTORY);
    if (dfd < 0) return Fail(ErrorFromErrno(errno), FALSE);
    int r = ::unlinkat(dfd, NameOf(found.rel).c_str(), 0);
    int err = errno;
    ::close(dfd);
    if (r != 0) return Fail(ErrorFromErrno(err), FALSE);
    Record("file.delete", LongPath(vol, found.rel));
    return TRUE;
}

BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
    WinPath from_path, to_path;
    if (DWORD e = ParsePath(lpExistingFileName, from_path)) return Fail(e, FALSE);
    if (DWORD e = ParsePath(lpNewFileName, to_path)) return Fail(e, FALSE);
    Volume from_vol, to_vol;
    if (DWORD e = OpenVolume(from_path, from_vol, false)) return Fail(e, FALSE);
    Found from;
    if (DWORD e = Lookup(from_vol, from_path, from)) return Fail(e, FALSE);
    if (!S_ISREG(from.st.st_mode)) return Fail(ERROR_ACCESS_DENIED, FALSE);
    if (DWORD e = CheckSharing(from.st.st_dev, from.st.st_ino, GENERIC_READ, FILE_SHARE_READ))
        return Fail(e, FALSE);
    if (DWORD e = OpenVolume(to_path, to_vol, true)) return Fail(e, FALSE);
    Found parent;
    std::string name;
    bool exists;
    struct stat st;
    if (DWORD e = LookupForCreate(to_vol, to_path, parent, name, exists, st)) return Fail(e, FALSE);
    const std::string to_rel = JoinRel(parent.rel, name);
    if (exists) {
        if (bFailIfExists) return Fail(ERROR_FILE_EXISTS, FALSE);
        if (!S_ISREG(st.st_mode)) return Fail(ERROR_ACCESS_DENIED, FALSE);
        if (st.st_dev == from.st.st_dev && st.st_ino == from.st.st_ino)
            return Fail(ERROR_SHARING_VIOLATION, FALSE);
        if (ReadAttributes(to_vol, to_rel, st) & FILE_ATTRIBUTE_READONLY)
            return Fail(ERROR_ACCESS_DENIED, FALSE);
        if (DWORD e = CheckSharing(st.st_dev, st.st_ino, GENERIC_WRITE, 0)) return Fail(e, FALSE);
    }
    const DWORD attrs = ReadAttributes(from_vol, from.rel, from.st);
    int in = OpenBeneath(from_vol, from.rel, O_RDONLY | O_NONBLOCK);
    if (in < 0) return Fail(ErrorFromErrno(errno), FALSE);
    int out = OpenBeneath(to_vol, to_rel, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0) {
        int err = errno;
        ::close(in);
        return Fail(ErrorFromErrno(err), FALSE);
    }
    bool ok = CopyBytes(in, out);
    int err = errno;
    if (ok) {
        struct timespec times[2] = {from.st.st_atim, from.st.st_mtim};
        ::futimens(out, times);
    }
    ::close(in);
    ::close(out);
    if (!ok) {
        if (!exists) {
            int dfd = OpenBeneath(to_vol, parent.rel, O_RDONLY | O_DIRECTORY);
            if (dfd >= 0) {
                ::unlinkat(dfd, name.c_str(), 0);
                ::close(dfd);
            }
        }
        return Fail(ErrorFromErrno(err), FALSE);
    }
    WriteAttributes(to_vol, to_rel,
                    (attrs & ~(FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_DIRECTORY)) | FILE_ATTRIBUTE_ARCHIVE);
    if (!exists) Created(to_vol, parent.rel, name, false);
    SetLastError(0);
    return TRUE;
}

BOOL MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) {
    WinPath from_path, to_path;
    if (DWORD e = ParsePath(lpExistingFileName, from_path)) return Fail(e, FALSE);
    if (DWORD e = ParsePath(lpNewFileName, to_path)) return Fail(e, FALSE);
    Volume from_vol, to_vol;
    if (DWORD e = OpenVolume(from_path, from_vol, true)) return Fail(e, FALSE);
    Found from;
    if (DWORD e = Lookup(from_vol, from_path, from)) return Fail(e, FALSE);
    if (from_path.parts.empty()) return Fail(ERROR_ACCESS_DENIED, FALSE);
    if (DWORD e = OpenVolume(to_path, to_vol, true)) return Fail(e, FALSE);
    Found parent;
    std::string name;
    bool exists;
    struct stat st;
    if (DWORD e = LookupForCreate(to_vol, to_path, parent, name, exists, st)) return Fail(e, FALSE);
    const bool same_object = exists && st.st_dev == from.st.st_dev && st.st_ino == from.st.st_ino;
    if (exists && !same_object) return Fail(ERROR_ALREADY_EXISTS, FALSE);
    if (same_object) name = to_path.parts.back(); // a change of case only
    const bool is_dir = S_ISDIR(from.st.st_mode);
    if (!is_dir && IsOpen(from.st.st_dev, from.st.st_ino)) return Fail(ERROR_SHARING_VIOLATION, FALSE);
    const std::string to_rel = JoinRel(parent.rel, name);
    const std::string from_long = LongPath(from_vol, from.rel);
    if (from_vol.host == to_vol.host) {
        if (is_dir && (to_rel == from.rel || to_rel.starts_with(from.rel + "/")))
            return Fail(ERROR_ACCESS_DENIED, FALSE);
        int from_dir = OpenBeneath(from_vol, ParentOf(from.rel), O_RDONLY | O_DIRECTORY);
        int to_dir = OpenBeneath(to_vol, parent.rel, O_RDONLY | O_DIRECTORY);
        int r = -1, err = EBADF;
        if (from_dir >= 0 && to_dir >= 0) {
            r = ::renameat2(from_dir, NameOf(from.rel).c_str(), to_dir, name.c_str(),
                            same_object ? 0 : RENAME_NOREPLACE);
            err = errno;
        }
        if (from_dir >= 0) ::close(from_dir);
        if (to_dir >= 0) ::close(to_dir);
        if (r != 0) return Fail(err == EEXIST ? ERROR_ALREADY_EXISTS : ErrorFromErrno(err), FALSE);
    } else {
        if (is_dir) return Fail(ERROR_NOT_SAME_DEVICE, FALSE);
        // Another drive: copy, then remove the original.
        const DWORD attrs = ReadAttributes(from_vol, from.rel, from.st);
        int in = OpenBeneath(from_vol, from.rel, O_RDONLY | O_NONBLOCK);
        if (in < 0) return Fail(ErrorFromErrno(errno), FALSE);
        int out = OpenBeneath(to_vol, to_rel, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (out < 0) {
            int err = errno;
            ::close(in);
            return Fail(err == EEXIST ? ERROR_ALREADY_EXISTS : ErrorFromErrno(err), FALSE);
        }
        bool ok = CopyBytes(in, out);
        int err = errno;
        struct timespec times[2] = {from.st.st_atim, from.st.st_mtim};
        ::futimens(out, times);
        ::close(in);
        ::close(out);
        int dfd =
            OpenBeneath(ok ? from_vol : to_vol, ok ? ParentOf(from.rel) : parent.rel, O_RDONLY | O_DIRECTORY);
        if (dfd >= 0) {
            ::unlinkat(dfd, ok ? NameOf(from.rel).c_str() : name.c_str(), 0);
            ::close(dfd);
        }
        if (!ok) return Fail(ErrorFromErrno(err), FALSE);
        WriteAttributes(to_vol, to_rel, attrs & ~(FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_DIRECTORY));
    }
    DropAlias(to_vol, to_rel);
    AssignAlias(to_vol, parent.rel, name);
    std::string to_long = LongPath(to_vol, to_rel);
    Record(is_dir ? "dir.move" : "file.move", from_long + " -> " + to_long);
    if (!same_object) sim::NotifyFileCreated(sim::RequireSession(), to_long, is_dir);
    SetLastError(0);
    return TRUE;
}

} // namespace w95
