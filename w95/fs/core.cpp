// Windows paths to host paths: parsing, volumes, case-insensitive and 8.3 look-up below a drive's folder,
// attributes and aliases, open-file sharing.
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <set>

#include "w95/fs/fs_internal.h"

namespace w95::fsi {

namespace {
constexpr const char* kAttrName = "user.w95.attr";
constexpr const char* kAliasName = "user.w95.short";
constexpr DWORD kStoredAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
constexpr std::size_t kLookupCacheLimit = 200000;
} // namespace

// ---------------------------------------------------------------- state

FsState::~FsState() {
    for (auto& [host, fd] : root_fds)
        if (fd >= 0) ::close(fd);
}

int FsState::RootFd(const std::string& host) {
    auto it = root_fds.find(host);
    if (it != root_fds.end()) return it->second;
    int fd = ::open(host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1; // not kept: the folder may appear later (media inserted)
    root_fds.emplace(host, fd);
    return fd;
}

FsState& State() {
    return sim::RequireSession().Get<FsState>();
}

FsProcess& Process() {
    // Host-side set-up without a simulated process (installing onto a machine) works at the roots.
    sim::Session& session = sim::RequireSession();
    sim::Process* process = session.current_process();
    FsProcess& p = process ? process->Get<FsProcess>() : session.Get<FsProcess>();
    if (!p.initialised) {
        p.initialised = true;
        // A program starts in the folder of its own file, as when Explorer starts it.
        const std::string module = process ? process->module_file_name() : std::string();
        if (module.size() >= 3 && module[1] == ':' && module[2] == '\\' &&
            std::isalpha(static_cast<unsigned char>(module[0]))) {
            p.drive = Upper(module[0]);
            std::size_t slash = module.rfind('\\');
            if (slash > 2) p.dirs[p.drive - 'A'] = module.substr(0, slash);
        }
    }
    return p;
}

DWORD CopyOut(std::string_view text, LPSTR buffer, DWORD size) {
    if (!buffer || size < text.size() + 1) return static_cast<DWORD>(text.size() + 1);
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return static_cast<DWORD>(text.size());
}

void Record(const char* kind, const std::string& text) {
    sim::RequireSession().transcript().Add(kind, text);
}

DWORD ErrorFromErrno(int err) {
    switch (err) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EIO:
        return ERROR_GEN_FAILURE;
    default: // EACCES, EPERM, ELOOP (a symbolic link), EISDIR, ...
        return ERROR_ACCESS_DENIED;
    }
}

// ---------------------------------------------------------------- parsing

std::string WinPath::Root() const {
    if (letter) return std::string(1, letter) + ":";
    return "\\\\" + server + "\\" + share;
}

std::string WinPath::TextOf(std::size_t count) const {
    std::string out = Root();
    if (count == 0) return out + "\\";
    for (std::size_t i = 0; i < count && i < parts.size(); ++i) {
        out += '\\';
        out += parts[i];
    }
    return out;
}

std::string WinPath::Text() const {
    return TextOf(parts.size());
}

namespace {
// Splits `text` at "\" (after "/" became "\") and applies the names to `parts`.
DWORD ApplyNames(std::string_view text, std::vector<std::string>& parts, ParseMode mode, bool& trailing) {
    trailing = !text.empty() && text.back() == '\\';
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\\', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view name = text.substr(start, end - start);
        bool last = end == text.size();
        start = end + 1;
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        // Windows drops trailing dots and spaces from a name (a pattern keeps them: "*." means no extension).
        bool pattern =
            mode == ParseMode::Pattern && last && name.find_first_of("*?") != std::string_view::npos;
        while (!pattern && !name.empty() && (name.back() == '.' || name.back() == ' '))
            name.remove_suffix(1);
        if (name.empty()) return ERROR_INVALID_NAME;
        if (name.size() > 255) return ERROR_FILENAME_EXCED_RANGE;
        for (char c : name) {
            if (IsIllegalNameChar(c)) return ERROR_INVALID_NAME;
            if (IsWildcard(c) && !(mode == ParseMode::Pattern && last)) return ERROR_INVALID_NAME;
        }
        parts.emplace_back(name);
    }
    return 0;
}
} // namespace

DWORD ParsePath(LPCSTR path, WinPath& out, ParseMode mode) {
    out = WinPath{};
    if (!path || !*path) return ERROR_PATH_NOT_FOUND;
    std::size_t len = std::strlen(path);
    if (len >= MAX_PATH) return ERROR_FILENAME_EXCED_RANGE;
    std::string text(path, len);
    for (char& c : text)
        if (c == '/') c = '\\';
    std::string_view rest = text;
    if (rest.size() >= 2 && rest[0] == '\\' && rest[1] == '\\') {
        rest.remove_prefix(2);
        std::size_t a = rest.find('\\');
        std::string_view server = rest.substr(0, a);
        std::string_view share;
        if (a != std::string_view::npos) {
            rest.remove_prefix(a + 1);
            std::size_t b = rest.find('\\');
            share = rest.substr(0, b);
            rest = b == std::string_view::npos ? std::string_view() : rest.substr(b);
        } else {
            rest = {};
        }
        if (server.empty() || share.empty() || server == "." || server == "?") return ERROR_BAD_NETPATH;
        for (char c : std::string(server) + std::string(share))
            if (IsIllegalNameChar(c) || IsWildcard(c)) return ERROR_INVALID_NAME;
        out.server = server;
        out.share = share;
    } else {
        FsProcess& proc = Process();
        char letter = proc.drive;
        bool absolute = false;
        if (rest.size() >= 2 && rest[1] == ':') {
            if (!std::isalpha(static_cast<unsigned char>(rest[0]))) return ERROR_INVALID_NAME;
            letter = Upper(rest[0]);
            rest.remove_prefix(2);
        }
        if (!rest.empty() && rest[0] == '\\') absolute = true;
        out.letter = letter;
        if (!absolute) {
            const std::string& cur = proc.dirs[letter - 'A'];
            if (cur.size() > 3) {
                bool unused;
                ApplyNames(std::string_view(cur).substr(3), out.parts, ParseMode::Name, unused);
            }
        }
    }
    if (DWORD e = ApplyNames(rest, out.parts, mode, out.trailing_sep)) return e;
    std::size_t total = out.Root().size() + 1;
    for (const auto& p : out.parts)
        total += p.size() + 1;
    if (total > MAX_PATH) return ERROR_FILENAME_EXCED_RANGE;
    return 0;
}

// ---------------------------------------------------------------- volumes

namespace {
UINT TypeOf(sim::DriveKind k) {
    switch (k) {
    case sim::DriveKind::Floppy:
    case sim::DriveKind::Removable:
        return DRIVE_REMOVABLE;
    case sim::DriveKind::Fixed:
        return DRIVE_FIXED;
    case sim::DriveKind::Remote:
        return DRIVE_REMOTE;
    case sim::DriveKind::CdRom:
        return DRIVE_CDROM;
    case sim::DriveKind::RamDisk:
        return DRIVE_RAMDISK;
    }
    return DRIVE_UNKNOWN;
}

const sim::ShareConfig* FindShare(std::string_view server, std::string_view share, bool& server_known) {
    server_known = false;
    for (const auto& s : sim::RequireSession().machine().config().shares) {
        std::string_view unc = s.unc;
        if (unc.size() < 2) continue;
        unc.remove_prefix(2);
        std::size_t slash = unc.find('\\');
        if (!EqualNoCase(unc.substr(0, slash), server)) continue;
        server_known = true;
        if (slash != std::string_view::npos && EqualNoCase(unc.substr(slash + 1), share)) return &s;
    }
    return nullptr;
}
} // namespace

DWORD OpenVolume(const WinPath& path, Volume& vol, bool for_write) {
    vol = Volume{};
    sim::Session& session = sim::RequireSession();
    FsState& state = session.Get<FsState>();
    if (path.letter) {
        vol.letter = path.letter;
        vol.prefix = std::string(1, path.letter) + ":";
        if (const sim::DriveConfig* d = session.machine().drive(path.letter)) {
            vol.drive = d;
            vol.drive_type = TypeOf(d->kind);
            if (!d->media_present) return ERROR_NOT_READY;
            vol.host = d->host.string();
            if (for_write && d->kind == sim::DriveKind::CdRom) return ERROR_ACCESS_DENIED;
            if (for_write && d->write_protected) return ERROR_WRITE_PROTECT;
        } else {
            const Connection* c = nullptr;
            for (const auto& conn : state.connections)
                if (conn.letter == path.letter) c = &conn;
            if (!c) return ERROR_INVALID_DRIVE;
            bool server_known;
            std::string_view unc = std::string_view(c->remote).substr(2);
            std::size_t slash = unc.find('\\');
            vol.share = FindShare(unc.substr(0, slash), unc.substr(slash + 1), server_known);
            if (!vol.share) return ERROR_BAD_NETPATH;
            vol.drive_type = DRIVE_REMOTE;
            vol.host = vol.share->host.string();
        }
    } else {
        bool server_known;
        vol.share = FindShare(path.server, path.share, server_known);
        if (!vol.share) return server_known ? ERROR_BAD_NET_NAME : ERROR_BAD_NETPATH;
        vol.prefix = vol.share->unc;
        vol.drive_type = DRIVE_REMOTE;
        if (!vol.share->password.empty()) {
            bool connected = false;
            for (const auto& conn : state.connections)
                if (EqualNoCase(conn.remote, vol.share->unc)) connected = true;
            if (!connected) return ERROR_ACCESS_DENIED;
        }
        vol.host = vol.share->host.string();
    }
    vol.root_fd = state.RootFd(vol.host);
    if (vol.root_fd < 0) return vol.letter && !vol.share ? ERROR_NOT_READY : ERROR_BAD_NETPATH;
    return 0;
}

// ---------------------------------------------------------------- host access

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

void ForgetLookups() {
    State().lookups.clear();
}

namespace {
// A host name a Windows program can see and use.
bool IsVisibleName(const char* name) {
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) return false;
    std::size_t n = 0;
    for (const char* p = name; *p; ++p, ++n)
        if (IsIllegalNameChar(*p) || IsWildcard(*p)) return false;
    if (n > 255) return false;
    return name[n - 1] != '.' && name[n - 1] != ' ';
}

std::string CacheKey(const Volume& vol, const WinPath& path, std::size_t count) {
    std::string key = ToUpper(vol.prefix);
    for (std::size_t i = 0; i < count; ++i) {
        key += '\\';
        for (char c : path.parts[i])
            key += Upper(c);
    }
    return key;
}

std::string ReadAlias(const std::string& host) {
    char buf[16];
    ssize_t n = ::lgetxattr(host.c_str(), kAliasName, buf, sizeof buf);
    if (n <= 0 || n > 12) return {};
    return std::string(buf, static_cast<std::size_t>(n));
}

// Finds `name` in the host folder `dir_rel`: by exact name, ignoring case, then by 8.3 alias.
bool FindEntry(const Volume& vol, const std::string& dir_rel, const std::string& name, std::string& real,
               struct stat& st) {
    if (StatBeneath(vol, JoinRel(dir_rel, name), st)) {
        real = name;
        return true;
    }
    int dfd = OpenBeneath(vol, dir_rel, O_RDONLY | O_DIRECTORY);
    if (dfd < 0) return false;
    DIR* d = ::fdopendir(dfd);
    if (!d) {
        ::close(dfd);
        return false;
    }
    bool found = false;
    bool maybe_alias = name.find('~') != std::string::npos && IsShortName(name);
    std::vector<std::string> long_names;
    while (dirent* e = ::readdir(d)) {
        if (!IsVisibleName(e->d_name) || e->d_type == DT_LNK) continue;
        if (EqualNoCase(e->d_name, name)) {
            real = e->d_name;
            found = true;
            break;
        }
        if (maybe_alias && !IsShortName(e->d_name)) long_names.emplace_back(e->d_name);
    }
    ::closedir(d);
    if (!found && maybe_alias) {
        std::sort(long_names.begin(), long_names.end());
        for (const auto& ln : long_names) {
            if (EqualNoCase(AliasOf(vol, dir_rel, ln), name)) {
                real = ln;
                found = true;
                break;
            }
        }
    }
    return found && StatBeneath(vol, JoinRel(dir_rel, real), st);
}
} // namespace

DWORD Lookup(const Volume& vol, const WinPath& path, Found& found) {
    FsState& state = State();
    found = Found{};
    const std::size_t n = path.parts.size();
    if (n == 0) {
        if (!StatBeneath(vol, "", found.st)) return ERROR_NOT_READY;
        return 0;
    }
    // Known look-ups first, then the names as given, then name by name.
    std::string key = CacheKey(vol, path, n);
    if (auto it = state.lookups.find(key); it != state.lookups.end()) {
        if (StatBeneath(vol, it->second, found.st)) {
            found.rel = it->second;
            found.resolved = n;
            return 0;
        }
        state.lookups.erase(it);
    }
    {
        std::string rel;
        for (std::size_t i = 0; i < n; ++i)
            rel = JoinRel(rel, path.parts[i]);
        if (StatBeneath(vol, rel, found.st)) {
            found.rel = std::move(rel);
            found.resolved = n;
            if (state.lookups.size() >= kLookupCacheLimit) state.lookups.clear();
            state.lookups.emplace(std::move(key), found.rel);
            return 0;
        }
    }
    // The deepest folder already known.
    std::size_t i = n - 1;
    std::string rel;
    for (; i > 0; --i) {
        auto it = state.lookups.find(CacheKey(vol, path, i));
        if (it != state.lookups.end() && StatBeneath(vol, it->second, found.st) &&
            S_ISDIR(found.st.st_mode)) {
            rel = it->second;
            break;
        }
    }
    if (i == 0 && !StatBeneath(vol, "", found.st)) return ERROR_NOT_READY;
    found.rel = rel;
    found.resolved = i;
    for (; i < n; ++i) {
        if (!S_ISDIR(found.st.st_mode)) return ERROR_PATH_NOT_FOUND;
        std::string real;
        struct stat st;
        if (!FindEntry(vol, found.rel, path.parts[i], real, st))
            return i + 1 == n ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
        found.rel = JoinRel(found.rel, real);
        found.st = st;
        found.resolved = i + 1;
        if (state.lookups.size() >= kLookupCacheLimit) state.lookups.clear();
        state.lookups[CacheKey(vol, path, i + 1)] = found.rel;
    }
    return 0;
}

DWORD LookupForCreate(const Volume& vol, const WinPath& path, Found& parent, std::string& name, bool& exists,
                      struct stat& st) {
    exists = false;
    if (path.parts.empty()) return ERROR_ACCESS_DENIED; // the root itself
    Found full;
    DWORD e = Lookup(vol, path, full);
    if (e == 0) {
        exists = true;
        std::size_t slash = full.rel.rfind('/');
        parent.rel = slash == std::string::npos ? std::string() : full.rel.substr(0, slash);
        parent.resolved = path.parts.size() - 1;
        name = slash == std::string::npos ? full.rel : full.rel.substr(slash + 1);
        st = full.st;
        return 0;
    }
    if (e != ERROR_FILE_NOT_FOUND) return e;
    parent = full;
    if (!S_ISDIR(parent.st.st_mode)) return ERROR_PATH_NOT_FOUND;
    name = path.parts.back();
    return 0;
}

DWORD ResolveExisting(LPCSTR name, Target& t, bool for_write, ParseMode mode) {
    if (DWORD e = ParsePath(name, t.path, mode)) return e;
    if (DWORD e = OpenVolume(t.path, t.vol, for_write)) return e;
    if (DWORD e = Lookup(t.vol, t.path, t.found)) return e;
    t.exists = true;
    t.st = t.found.st;
    t.rel = t.found.rel;
    t.name = NameRel(t.rel);
    return 0;
}

DWORD ResolveForCreate(LPCSTR name, Target& t, bool for_write) {
    if (DWORD e = ParsePath(name, t.path)) return e;
    if (DWORD e = OpenVolume(t.path, t.vol, for_write)) return e;
    if (DWORD e = LookupForCreate(t.vol, t.path, t.found, t.name, t.exists, t.st)) return e;
    t.rel = JoinRel(t.found.rel, t.name);
    return 0;
}

// ---------------------------------------------------------------- metadata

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

namespace {
// Holds an exclusive lock on a host folder while its aliases are handed out, so that two programs give the
// same entry the same alias and never one alias to two entries.
class FolderLock {
public:
    FolderLock(const Volume& vol, const std::string& rel)
        : fd_(OpenBeneath(vol, rel, O_RDONLY | O_DIRECTORY)) {
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

struct RawEntry {
    std::string name;
    bool is_link;
};

bool ReadFolder(const Volume& vol, const std::string& rel, std::vector<std::string>& names) {
    int dfd = OpenBeneath(vol, rel, O_RDONLY | O_DIRECTORY);
    if (dfd < 0) return false;
    DIR* d = ::fdopendir(dfd);
    if (!d) {
        ::close(dfd);
        return false;
    }
    while (dirent* e = ::readdir(d))
        if (IsVisibleName(e->d_name) && e->d_type != DT_LNK) names.emplace_back(e->d_name);
    ::closedir(d);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        std::string ua = ToUpper(a), ub = ToUpper(b);
        return ua != ub ? ua < ub : a < b;
    });
    return true;
}

// Gives every long name of the folder that lacks one its alias; `aliases` receives name -> alias.
void AssignMissing(const Volume& vol, const std::string& dir_rel, const std::vector<std::string>& names,
                   std::vector<std::string>& aliases) {
    aliases.assign(names.size(), {});
    std::set<std::string> taken;
    bool missing = false;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (IsShortName(names[i])) {
            aliases[i] = ToUpper(names[i]);
        } else {
            aliases[i] = ReadAlias(HostPath(vol, JoinRel(dir_rel, names[i])));
            if (aliases[i].empty() || !IsShortName(aliases[i]) || taken.count(aliases[i])) {
                aliases[i].clear();
                missing = true;
                continue;
            }
        }
        taken.insert(aliases[i]);
    }
    if (!missing) return;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!aliases[i].empty()) continue;
        aliases[i] = MakeShortName(names[i], [&](const std::string& c) { return taken.count(c) > 0; });
        taken.insert(aliases[i]);
        std::string host = HostPath(vol, JoinRel(dir_rel, names[i]));
        ::lsetxattr(host.c_str(), kAliasName, aliases[i].data(), aliases[i].size(), 0);
    }
}
} // namespace

bool ListFolder(const Volume& vol, const std::string& rel, std::vector<DirEntry>& out) {
    out.clear();
    std::vector<std::string> names;
    if (!ReadFolder(vol, rel, names)) return false;
    std::vector<std::string> aliases;
    {
        bool all_short =
            std::all_of(names.begin(), names.end(), [](const std::string& n) { return IsShortName(n); });
        if (all_short) {
            for (const auto& n : names)
                aliases.push_back(ToUpper(n));
        } else {
            FolderLock lock(vol, rel);
            names.clear();
            ReadFolder(vol, rel, names); // again, under the lock
            AssignMissing(vol, rel, names, aliases);
        }
    }
    out.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        DirEntry e;
        e.name = names[i];
        e.alias = aliases[i];
        if (!StatBeneath(vol, JoinRel(rel, names[i]), e.st)) continue;
        out.push_back(std::move(e));
    }
    return true;
}

std::string AliasOf(const Volume& vol, const std::string& dir_rel, const std::string& name) {
    if (IsShortName(name)) return ToUpper(name);
    std::string alias = ReadAlias(HostPath(vol, JoinRel(dir_rel, name)));
    if (!alias.empty()) return alias;
    FolderLock lock(vol, dir_rel);
    std::vector<std::string> names;
    ReadFolder(vol, dir_rel, names);
    std::vector<std::string> aliases;
    AssignMissing(vol, dir_rel, names, aliases);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return aliases[i];
    return ToUpper(name);
}

void AssignAlias(const Volume& vol, const std::string& dir_rel, const std::string& name) {
    if (IsShortName(name)) return;
    AliasOf(vol, dir_rel, name);
}

void DropAlias(const Volume& vol, const std::string& rel) {
    ::lremovexattr(HostPath(vol, rel).c_str(), kAliasName);
}

// ---------------------------------------------------------------- sharing

FileObject::~FileObject() {
    if (lock_fd >= 0 && lock_fd != fd) ::close(lock_fd);
    if (fd >= 0) ::close(fd);
}

DWORD CheckSharing(dev_t dev, ino_t ino, DWORD access, DWORD share) {
    auto& opens = State().opens;
    std::erase_if(opens, [](const std::weak_ptr<OpenRecord>& w) { return w.expired(); });
    const bool reads = access & (GENERIC_READ | GENERIC_ALL | GENERIC_EXECUTE);
    const bool writes = access & (GENERIC_WRITE | GENERIC_ALL);
    if (!reads && !writes) return 0;
    for (const auto& w : opens) {
        auto o = w.lock();
        if (!o || o->dev != dev || o->ino != ino) continue;
        // Opens without read or write access (attribute queries, devices) take no part in sharing.
        if (!(o->access & (GENERIC_READ | GENERIC_WRITE | GENERIC_ALL | GENERIC_EXECUTE))) continue;
        const bool o_reads = o->access & (GENERIC_READ | GENERIC_ALL | GENERIC_EXECUTE);
        const bool o_writes = o->access & (GENERIC_WRITE | GENERIC_ALL);
        if ((reads && !(o->share & FILE_SHARE_READ)) || (writes && !(o->share & FILE_SHARE_WRITE)) ||
            (o_reads && !(share & FILE_SHARE_READ)) || (o_writes && !(share & FILE_SHARE_WRITE)))
            return ERROR_SHARING_VIOLATION;
    }
    return 0;
}

bool IsOpen(dev_t dev, ino_t ino) {
    for (const auto& w : State().opens)
        if (auto o = w.lock(); o && o->dev == dev && o->ino == ino) return true;
    return false;
}

std::shared_ptr<OpenRecord> RecordOpen(dev_t dev, ino_t ino, DWORD access, DWORD share) {
    auto rec = std::make_shared<OpenRecord>(OpenRecord{dev, ino, access, share});
    State().opens.push_back(rec);
    return rec;
}

} // namespace w95::fsi
