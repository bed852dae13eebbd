// Host access below a volume's folder: opening, stating and removing without following symbolic links.
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "w95/fs/fs_internal.h"

namespace w95::fsi {

std::string JoinRel(const std::string& dir, const std::string& name) {
    return dir.empty() ? name : dir + "/" + name;
}

std::string HostPath(const Volume& vol, const std::string& rel) {
    return rel.empty() ? vol.host : vol.host + "/" + rel;
}

std::string LongPath(const Volume& vol, const std::string& rel) {
    std::string out = vol.prefix + "\\";
    for (char c : rel)
        out += c == '/' ? '\\' : c;
    return out;
}

std::string ParentRel(const std::string& rel) {
    std::size_t slash = rel.rfind('/');
    return slash == std::string::npos ? std::string() : rel.substr(0, slash);
}

std::string NameRel(const std::string& rel) {
    std::size_t slash = rel.rfind('/');
    return slash == std::string::npos ? rel : rel.substr(slash + 1);
}

FILETIME ToFileTime(const struct timespec& t) {
    // 100-nanosecond intervals since 1 January 1601.
    std::uint64_t v = (static_cast<std::uint64_t>(t.tv_sec) + 11644473600ull) * 10000000ull +
                      static_cast<std::uint64_t>(t.tv_nsec) / 100;
    return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
}

namespace {
// Opens `rel` one name at a time without following links (kernels without openat2).
int OpenByWalking(int root, const std::string& rel, int flags, mode_t mode) {
    int dir = ::openat(root, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    std::size_t start = 0;
    while (dir >= 0) {
        std::size_t slash = rel.find('/', start);
        std::string name = rel.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        int next;
        if (slash == std::string::npos) {
            next = ::openat(dir, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
            int err = errno;
            ::close(dir);
            errno = err;
            return next;
        }
        next = ::openat(dir, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        int err = errno;
        ::close(dir);
        errno = err;
        dir = next;
        start = slash + 1;
    }
    return -1;
}
} // namespace

int OpenBeneath(const Volume& vol, const std::string& rel, int flags, mode_t mode) {
    if (rel.empty()) return ::openat(vol.root_fd, ".", (flags & ~(O_CREAT | O_EXCL | O_TRUNC)) | O_CLOEXEC);
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags | O_NOFOLLOW | O_CLOEXEC);
    how.mode = (flags & O_CREAT) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    long fd = ::syscall(SYS_openat2, vol.root_fd, rel.c_str(), &how, sizeof how);
    if (fd >= 0 || errno != ENOSYS) return static_cast<int>(fd);
    return OpenByWalking(vol.root_fd, rel, flags, mode);
}

bool StatBeneath(const Volume& vol, const std::string& rel, struct stat& st) {
    int fd = OpenBeneath(vol, rel, O_PATH);
    if (fd < 0) return false;
    int r = ::fstat(fd, &st);
    ::close(fd);
    return r == 0 && !S_ISLNK(st.st_mode);
}

int RemoveEntry(const Volume& vol, const std::string& rel, bool directory) {
    int dfd = OpenBeneath(vol, ParentRel(rel), O_RDONLY | O_DIRECTORY);
    if (dfd < 0) return errno;
    int r = ::unlinkat(dfd, NameRel(rel).c_str(), directory ? AT_REMOVEDIR : 0);
    int err = errno;
    ::close(dfd);
    return r == 0 ? 0 : err;
}

} // namespace w95::fsi
