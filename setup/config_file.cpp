#include "setup/config_file.h"

#include <string>
#include <vector>

#include "setup/config_sys.h"
#include "w95/windows.h"

namespace bv {

namespace {

constexpr int kRewriteFailed = 6;
// CONFIG.SYS is a small text file; anything larger is not one and is left alone.
constexpr w95::DWORD kMaxConfigSysSize = 4u << 20;

struct FileHandle {
    w95::HANDLE h = w95::INVALID_HANDLE_VALUE;
    explicit FileHandle(w95::HANDLE handle) : h(handle) {}
    ~FileHandle() {
        if (ok()) w95::CloseHandle(h);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool ok() const { return h != w95::INVALID_HANDLE_VALUE; }
    bool Close() {
        bool closed = !ok() || w95::CloseHandle(h);
        h = w95::INVALID_HANDLE_VALUE;
        return closed;
    }
};

// The whole file; an empty text when it does not exist; none when it cannot be read.
std::optional<std::string> ReadOldFile(const char* path) {
    FileHandle f(w95::CreateFileA(path, w95::GENERIC_READ, w95::FILE_SHARE_READ, nullptr, w95::OPEN_EXISTING,
                                  w95::FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f.ok()) {
        w95::DWORD e = w95::GetLastError();
        if (e == w95::ERROR_FILE_NOT_FOUND) return std::string();
        return std::nullopt;
    }
    w95::DWORD high = 0;
    w95::DWORD size = w95::GetFileSize(f.h, &high);
    if (size == 0xFFFFFFFF || high != 0 || size > kMaxConfigSysSize) return std::nullopt;
    std::string bytes(size, '\0');
    w95::DWORD got = 0;
    if (size && (!w95::ReadFile(f.h, bytes.data(), size, &got, nullptr) || got != size)) return std::nullopt;
    return bytes;
}

// A fresh name in the directory of `path` (its drive and folder), so that renames stay on one volume.
// GetTempFileNameA creates the file; it is removed again so that the name can be a rename target.
std::optional<std::string> FreshNameBeside(const char* path) {
    std::string dir(path);
    auto slash = dir.find_last_of("\\/");
    dir = slash == std::string::npos ? std::string(".\\") : dir.substr(0, slash + 1);
    char name[w95::MAX_PATH + 1] = {};
    if (w95::GetTempFileNameA(dir.c_str(), "BVC", 0, name) == 0) return std::nullopt;
    return std::string(name);
}

bool WriteComplete(const std::string& path, const std::string& bytes) {
    FileHandle f(w95::CreateFileA(path.c_str(), w95::GENERIC_WRITE, 0, nullptr, w95::CREATE_ALWAYS,
                                  w95::FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f.ok()) return false;
    w95::DWORD written = 0;
    if (!bytes.empty() &&
        (!w95::WriteFile(f.h, bytes.data(), static_cast<w95::DWORD>(bytes.size()), &written, nullptr) ||
         written != bytes.size()))
        return false;
    if (!w95::FlushFileBuffers(f.h)) return false;
    return f.Close();
}

void DeleteEvenReadOnly(const std::string& path) {
    w95::SetFileAttributesA(path.c_str(), w95::FILE_ATTRIBUTE_NORMAL);
    w95::DeleteFileA(path.c_str());
}

} // namespace

int RewriteConfigSysFile(const char* path, std::optional<std::string_view> driver) {
    auto old = ReadOldFile(path);
    if (!old) return kRewriteFailed;
    std::string fresh = RewriteConfigSys(*old, driver);

    // 1. The new file, complete, beside the old one.
    auto temp = FreshNameBeside(path);
    if (!temp) return kRewriteFailed;
    if (!WriteComplete(*temp, fresh)) {
        DeleteEvenReadOnly(*temp);
        return kRewriteFailed;
    }
    // 2. The old file steps aside under a name of its own (when there is one) ...
    w95::DWORD attributes = w95::GetFileAttributesA(path);
    bool had_old = attributes != w95::INVALID_FILE_ATTRIBUTES;
    std::optional<std::string> aside;
    if (had_old) {
        aside = FreshNameBeside(path);
        if (aside) w95::DeleteFileA(aside->c_str());
        if (!aside || !w95::MoveFileA(path, aside->c_str())) {
            DeleteEvenReadOnly(*temp);
            return kRewriteFailed;
        }
    }
    // 3. ... and the new one takes its name; when it cannot, the old one goes back.
    if (!w95::MoveFileA(temp->c_str(), path)) {
        if (aside) w95::MoveFileA(aside->c_str(), path);
        DeleteEvenReadOnly(*temp);
        return kRewriteFailed;
    }
    if (aside) {
        w95::SetFileAttributesA(path, attributes);
        DeleteEvenReadOnly(*aside);
    }
    return 0;
}

} // namespace bv
