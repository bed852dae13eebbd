// The Windows attributes of host entries, kept in their extended attributes and cached by inode.
#include <sys/xattr.h>

#include <cerrno>
#include <ctime>

#include "w95/fs/fs_internal.h"

namespace w95::fsi {

namespace {
constexpr const char* kAttrName = "user.w95.attr";
constexpr DWORD kStoredAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
} // namespace

namespace {
std::uint64_t InodeKey(const struct stat& st) {
    return (static_cast<std::uint64_t>(st.st_dev) << 40) ^ static_cast<std::uint64_t>(st.st_ino);
}
} // namespace

DWORD ReadAttributes(const Volume& vol, const std::string& rel, const struct stat& st) {
    FsState& state = State();
    DWORD stored = 0;
    std::uint64_t k = InodeKey(st);
    auto it = state.attrs.find(k);
    // The change time moves with every change of the attributes, but in steps of the host's clock tick: a
    // value cached within two seconds of the last change may hide a later change made in the same tick, so
    // such recent values are read again.
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    const bool settled = now.tv_sec - st.st_ctim.tv_sec >= 2;
    if (settled && it != state.attrs.end() && it->second.ctime_sec == st.st_ctim.tv_sec &&
        it->second.ctime_nsec == st.st_ctim.tv_nsec) {
        stored = it->second.attributes;
    } else {
        unsigned char b = 0;
        ssize_t n = ::lgetxattr(HostPath(vol, rel).c_str(), kAttrName, &b, 1);
        stored = n == 1 ? (b & kStoredAttributes) : 0;
        state.attrs[k] = FsState::AttrCache{st.st_ctim.tv_sec, st.st_ctim.tv_nsec, stored};
    }
    if (S_ISDIR(st.st_mode)) return stored | FILE_ATTRIBUTE_DIRECTORY;
    return stored ? stored : FILE_ATTRIBUTE_NORMAL;
}

bool WriteAttributes(const Volume& vol, const std::string& rel, DWORD attributes) {
    unsigned char b = static_cast<unsigned char>(attributes & kStoredAttributes);
    std::string host = HostPath(vol, rel);
    int r = b ? ::lsetxattr(host.c_str(), kAttrName, &b, 1, 0) : ::lremovexattr(host.c_str(), kAttrName);
    if (r != 0 && !(b == 0 && errno == ENODATA)) return false;
    struct stat st;
    if (StatBeneath(vol, rel, st)) State().attrs.erase(InodeKey(st));
    return true;
}

} // namespace w95::fsi
