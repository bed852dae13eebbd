// Finding Windows names on disk: exact, ignoring case, or by 8.3 alias, with a cache of resolved paths.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "w95/fs/fs_internal.h"

namespace w95::fsi {

namespace {
constexpr std::size_t kLookupCacheLimit = 200000;
} // namespace

namespace {
std::string CacheKey(const Volume& vol, const WinPath& path, std::size_t count) {
    std::string key = ToUpper(vol.prefix);
    for (std::size_t i = 0; i < count; ++i) {
        key += '\\';
        for (char c : path.parts[i])
            key += Upper(c);
    }
    return key;
}

constexpr std::size_t kFolderIndexLimit = 4096; // folders indexed at once

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The index of the open host folder `dfd`, read again when the folder changed since. A folder's times move
// with every entry created, removed or renamed in it, but in steps of the host clock's tick: an index read
// within a tick of the folder's last change could miss a change made in that same tick, so such an index
// serves the call that read it and is read again next time.
const FsState::FolderIndex* IndexOf(int dfd) {
    struct stat st;
    if (::fstat(dfd, &st) != 0) return nullptr;
    auto& folders = State().folders;
    const std::uint64_t key =
        (static_cast<std::uint64_t>(st.st_dev) << 40) ^ static_cast<std::uint64_t>(st.st_ino);
    if (auto it = folders.find(key); it != folders.end() && it->second.settled &&
                                     SameTime(it->second.mtime, st.st_mtim) &&
                                     SameTime(it->second.ctime, st.st_ctim))
        return &it->second;
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (folders.size() >= kFolderIndexLimit) folders.clear();
    FsState::FolderIndex& index = folders[key];
    index = {};
    index.mtime = st.st_mtim;
    index.ctime = st.st_ctim;
    // Settled when both times lie more than a tick (at most 10 ms) behind the clock.
    const auto behind = [&](const struct timespec& t) {
        return (now.tv_sec - t.tv_sec) * 1000000000LL + (now.tv_nsec - t.tv_nsec) > 20000000LL;
    };
    index.settled = behind(st.st_mtim) && behind(st.st_ctim);
    int fd = ::openat(dfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!d) {
        if (fd >= 0) ::close(fd);
        folders.erase(key);
        return nullptr;
    }
    while (dirent* e = ::readdir(d))
        if (IsVisibleName(e->d_name) && e->d_type != DT_LNK)
            index.name.emplace(ToUpper(e->d_name), e->d_name);
    ::closedir(d);
    return &index;
}

// Finds `name` in the host folder `dir_rel`: by exact name, ignoring case, then by 8.3 alias. 0, or
// ERROR_FILE_NOT_FOUND, or the error that kept the aliases from being known.
DWORD FindEntry(const Volume& vol, const std::string& dir_rel, const std::string& name, std::string& real,
                struct stat& st) {
    if (StatBeneath(vol, JoinRel(dir_rel, name), st)) {
        real = name;
        return 0;
    }
    int dfd = OpenBeneath(vol, dir_rel, O_RDONLY | O_DIRECTORY);
    if (dfd < 0) return ERROR_FILE_NOT_FOUND;
    const FsState::FolderIndex* index = IndexOf(dfd);
    ::close(dfd);
    if (!index) return ERROR_FILE_NOT_FOUND;
    bool found = false;
    if (auto it = index->name.find(ToUpper(name)); it != index->name.end()) {
        real = it->second;
        found = true;
    } else if (name.find('~') != std::string::npos && IsShortName(name)) {
        std::vector<std::string> long_names;
        for (const auto& [upper, host_name] : index->name)
            if (!IsShortName(host_name)) long_names.push_back(host_name);
        std::sort(long_names.begin(), long_names.end());
        for (const auto& ln : long_names) {
            auto alias = AliasOf(vol, dir_rel, ln);
            if (!alias) return alias.error;
            if (EqualNoCase(alias.value, name)) {
                real = ln;
                found = true;
                break;
            }
        }
    }
    return found && StatBeneath(vol, JoinRel(dir_rel, real), st) ? 0 : ERROR_FILE_NOT_FOUND;
}
} // namespace

Result<Found> Lookup(const Volume& vol, const WinPath& path) {
    FsState& state = State();
    Result<Found> r;
    Found& found = r.value;
    const std::size_t n = path.parts.size();
    if (n == 0) {
        if (!StatBeneath(vol, "", found.st)) r.error = ERROR_NOT_READY;
        return r;
    }
    // Known look-ups first, then the names as given, then name by name.
    std::string key = CacheKey(vol, path, n);
    if (auto it = state.lookups.find(key); it != state.lookups.end()) {
        if (StatBeneath(vol, it->second, found.st)) {
            found.rel = it->second;
            found.resolved = n;
            return r;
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
            return r;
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
    if (i == 0 && !StatBeneath(vol, "", found.st)) {
        r.error = ERROR_NOT_READY;
        return r;
    }
    found.rel = rel;
    found.resolved = i;
    for (; i < n; ++i) {
        if (!S_ISDIR(found.st.st_mode)) {
            r.error = ERROR_PATH_NOT_FOUND;
            return r;
        }
        std::string real;
        struct stat st;
        if (DWORD e = FindEntry(vol, found.rel, path.parts[i], real, st)) {
            r.error = e != ERROR_FILE_NOT_FOUND ? e
                      : i + 1 == n              ? ERROR_FILE_NOT_FOUND
                                                : ERROR_PATH_NOT_FOUND;
            return r;
        }
        found.rel = JoinRel(found.rel, real);
        found.st = st;
        found.resolved = i + 1;
        if (state.lookups.size() >= kLookupCacheLimit) state.lookups.clear();
        state.lookups[CacheKey(vol, path, i + 1)] = found.rel;
    }
    return r;
}

namespace {
// Where a path's last part is or would be created: its folder and host name.
struct CreateSpot {
    Found parent;     // the folder
    std::string name; // the existing entry's host name, or the name as given
    bool exists = false;
    struct stat st {}; // of the existing entry
};
// As Lookup, for a path whose last part may not exist yet: finds the parent, which must be a folder.
Result<CreateSpot> LookupForCreate(const Volume& vol, const WinPath& path) {
    Result<CreateSpot> r;
    CreateSpot& spot = r.value;
    if (path.parts.empty()) { // the root itself
        r.error = ERROR_ACCESS_DENIED;
        return r;
    }
    auto full = Lookup(vol, path);
    if (full) {
        spot.exists = true;
        spot.parent.rel = ParentRel(full.value.rel);
        spot.parent.resolved = path.parts.size() - 1;
        spot.name = NameRel(full.value.rel);
        spot.st = full.value.st;
        return r;
    }
    if (full.error != ERROR_FILE_NOT_FOUND) {
        r.error = full.error;
        return r;
    }
    spot.parent = std::move(full.value);
    if (!S_ISDIR(spot.parent.st.st_mode)) r.error = ERROR_PATH_NOT_FOUND;
    spot.name = path.parts.back();
    return r;
}
} // namespace

DWORD ResolveExisting(LPCSTR name, Target& t, bool for_write, ParseMode mode) {
    if (DWORD e = ParsePath(name, t.path, mode)) return e;
    if (DWORD e = OpenVolume(t.path, t.vol, for_write)) return e;
    auto found = Lookup(t.vol, t.path);
    if (!found) return found.error;
    t.found = std::move(found.value);
    t.exists = true;
    t.st = t.found.st;
    t.rel = t.found.rel;
    t.name = NameRel(t.rel);
    return 0;
}

DWORD ResolveForCreate(LPCSTR name, Target& t, bool for_write) {
    if (DWORD e = ParsePath(name, t.path)) return e;
    if (DWORD e = OpenVolume(t.path, t.vol, for_write)) return e;
    auto spot = LookupForCreate(t.vol, t.path);
    if (!spot) return spot.error;
    t.found = std::move(spot.value.parent);
    t.name = std::move(spot.value.name);
    t.exists = spot.value.exists;
    t.st = spot.value.st;
    t.rel = JoinRel(t.found.rel, t.name);
    return 0;
}

} // namespace w95::fsi
