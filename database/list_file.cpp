// List files on disk through the platform's file calls: reading a section, and replacing a file through
// the temporary file "TMP" so that no failure leaves the list file missing or half-written.
#include "database/list_file.h"

#include <cstring>
#include <string>

#include "database/ansi_text.h"
#include "database/database.h"
#include "w95/windows.h"

namespace bv {

namespace {

// Closes a file handle when it goes; Close() reports whether closing worked.
class FileHandle {
public:
    explicit FileHandle(w95::HANDLE h) : h_(h) {}
    ~FileHandle() { Close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool valid() const { return h_ != w95::INVALID_HANDLE_VALUE && h_ != nullptr; }
    w95::HANDLE get() const { return h_; }
    bool Close() {
        if (!valid()) return true;
        w95::HANDLE h = h_;
        h_ = w95::INVALID_HANDLE_VALUE;
        return w95::CloseHandle(h) != 0;
    }

private:
    w95::HANDLE h_;
};

class FileByteSource final : public ListByteSource {
public:
    explicit FileByteSource(w95::HANDLE file) : file_(file) {}
    bool Seek(std::uint32_t offset) override {
        if (offset > 0x7FFFFFFFu) return false;
        return w95::SetFilePointer(file_, static_cast<w95::LONG>(offset), nullptr, w95::FILE_BEGIN) == offset;
    }
    std::uint32_t Read(void* buffer, std::uint32_t size) override {
        w95::DWORD got = 0;
        if (!w95::ReadFile(file_, buffer, size, &got, nullptr)) return 0;
        return got;
    }

private:
    w95::HANDLE file_;
};

enum class Existing { Missing, Read, Failed };

// The whole list file, when it exists and can be read.
Existing ReadWholeFile(const char* path, std::string* bytes) {
    w95::DWORD attributes = w95::GetFileAttributesA(path);
    if (attributes == w95::INVALID_FILE_ATTRIBUTES) {
        w95::DWORD e = w95::GetLastError();
        return e == w95::ERROR_FILE_NOT_FOUND ? Existing::Missing : Existing::Failed;
    }
    // A directory is no list file; a read-only list file is one nobody may replace.
    if (attributes & (w95::FILE_ATTRIBUTE_DIRECTORY | w95::FILE_ATTRIBUTE_READONLY)) return Existing::Failed;
    FileHandle file(w95::CreateFileA(path, w95::GENERIC_READ, w95::FILE_SHARE_READ, nullptr,
                                     w95::OPEN_EXISTING, w95::FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return Existing::Failed;
    char chunk[4096];
    for (;;) {
        w95::DWORD got = 0;
        if (!w95::ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr)) return Existing::Failed;
        if (got == 0) break;
        bytes->append(chunk, got);
    }
    return file.Close() ? Existing::Read : Existing::Failed;
}

// The new file complete in the temporary file: every write, the flush and the close checked.
bool WriteWholeFile(const char* path, const std::string& bytes) {
    FileHandle file(w95::CreateFileA(path, w95::GENERIC_WRITE, 0, nullptr, w95::CREATE_ALWAYS,
                                     w95::FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return false;
    std::size_t at = 0;
    while (at < bytes.size()) {
        w95::DWORD put = 0;
        auto want = static_cast<w95::DWORD>(std::min<std::size_t>(bytes.size() - at, 65536));
        if (!w95::WriteFile(file.get(), bytes.data() + at, want, &put, nullptr) || put != want) return false;
        at += put;
    }
    if (!w95::FlushFileBuffers(file.get())) return false;
    return file.Close();
}

// The directory part of `path` (drive and directory, up to and including the last "\", "/" or ":").
std::string_view DirectoryOf(std::string_view path) {
    std::size_t end = path.find_last_of("\\/:");
    return end == std::string_view::npos ? std::string_view() : path.substr(0, end + 1);
}

// Writes `text` as the new content of the list file at `path`: first the temporary file TMP, then the old
// file is moved aside to TMP.OLD, TMP takes its name, and TMP.OLD goes. When a step fails the old file is
// put back and TMP removed.
int ReplaceListFile(const char* path, bool existed, const std::string& text) {
    std::string_view dir = DirectoryOf(path);
    std::string_view name = std::string_view(path).substr(dir.size());
    if (name.empty() || AnsiEqualNoCase(name, kListTempFileName) ||
        AnsiEqualNoCase(name, kListBackupFileName))
        return 0;
    std::string temp = std::string(dir) + kListTempFileName;
    std::string backup = std::string(dir) + kListBackupFileName;
    if (temp.size() >= w95::MAX_PATH || backup.size() >= w95::MAX_PATH) return 0;

    if (!WriteWholeFile(temp.c_str(), text)) {
        w95::DeleteFileA(temp.c_str());
        return 0;
    }
    if (existed) {
        w95::DeleteFileA(backup.c_str()); // left over from an interrupted write
        if (!w95::MoveFileA(path, backup.c_str())) {
            w95::DeleteFileA(temp.c_str());
            return 0;
        }
    }
    if (!w95::MoveFileA(temp.c_str(), path)) {
        if (existed) w95::MoveFileA(backup.c_str(), path);
        w95::DeleteFileA(temp.c_str());
        return 0;
    }
    if (existed) w95::DeleteFileA(backup.c_str());
    return 1;
}

} // namespace

int ReadListSection(Pool& pool, StringList& list, const char* path, std::string_view section) {
    StringListClear(pool, list);
    if (!path) return 0;
    FileHandle file(w95::CreateFileA(path, w95::GENERIC_READ, w95::FILE_SHARE_READ, nullptr,
                                     w95::OPEN_EXISTING, w95::FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return 0;
    FileByteSource source(file.get());
    return ReadListSection(pool, list, source, section);
}

int RemoveListSection(const char* path, std::string_view section) {
    if (!path || !IsWritableSectionName(section)) return 0;
    std::string bytes;
    switch (ReadWholeFile(path, &bytes)) {
    case Existing::Missing:
        return 1; // nothing to remove
    case Existing::Failed:
        return 0;
    case Existing::Read:
        break;
    }
    return ReplaceListFile(path, true, RemoveSectionText(bytes, section));
}

int WriteListSection(const Pool& pool, const StringList& list, const char* path, std::string_view section) {
    if (!path || !IsWritableSectionName(section)) return 0;
    std::string bytes;
    Existing existing = ReadWholeFile(path, &bytes);
    if (existing == Existing::Failed) return 0;
    std::string text = RemoveSectionText(bytes, section);
    if (!ReadsToTheEnd(text)) return 0;
    text.append("[").append(section).append("]\r\n");
    PoolOffset cursor = StringListFirst(list);
    while (cursor != 0) {
        std::string_view entry = StringListNodeView(pool, cursor);
        if (!IsWritableEntry(entry)) return 0;
        text.append(entry).append("\r\n");
        StringListNext(pool, cursor);
    }
    return ReplaceListFile(path, existing == Existing::Read, text);
}

int LoadListBesideDatabase(const char* database_path, const char* list_file_name, Pool& pool,
                           StringList& list, std::string_view section) {
    if (!database_path || IsListFileName(list_file_name, 13) == 0) return 0;
    std::string path = PathBeside(database_path, list_file_name);
    if (path.empty()) return 0;
    return ReadListSection(pool, list, path.c_str(), section);
}

int LoadUserList(const SecurityDatabase& db, const UserRecord* group, Pool& pool, StringList& list,
                 std::string_view section) {
    char name[14] = {};
    if (group)
        std::memcpy(name, group->list_file_field(), UserRecord::list_file_size);
    else
        std::memcpy(name, kBasicListFileName, sizeof kBasicListFileName);
    std::string path(db.path, strnlen(db.path, sizeof db.path));
    return LoadListBesideDatabase(path.c_str(), name, pool, list, section);
}

int LoadResourceList(const SecurityDatabase& db, Pool& pool, StringList& list, std::string_view section) {
    std::string path(db.path, strnlen(db.path, sizeof db.path));
    return LoadResourceListFromDatabasePath(path.c_str(), pool, list, section);
}

int LoadResourceListFromDatabasePath(const char* database_path, Pool& pool, StringList& list,
                                     std::string_view section) {
    if (!database_path) return 0;
    std::string path = InstallDirectoryOfDatabasePath(database_path);
    if (path.empty()) return 0;
    path += kResourceListFile;
    if (path.size() >= w95::MAX_PATH) return 0;
    return ReadListSection(pool, list, path.c_str(), section);
}

} // namespace bv
