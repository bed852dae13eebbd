// Registry keys and values over the machine's SQLite hive, with a per-session read cache kept coherent
// with other programs' writes through the hive's change counter (see w95/sim/registry_hive.h).
#include "w95/registry/registry.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "w95/sim/registry_hive.h"
#include "w95/sim/session.h"
#include "w95/text/ansi_case.h"

namespace w95 {
namespace registry {
namespace {

constexpr const char* kFormat = "w95-registry 1";
constexpr std::int64_t kLocalMachine = 1;
constexpr std::int64_t kCurrentUser = 2;
constexpr DWORD kMaxNameLength = 255;

std::string Lower(std::string_view s) {
    return text::AnsiLower(s);
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return text::AnsiEqualNoCase(a, b);
}

class KeyObject final : public sim::KernelObject {
public:
    KeyObject(std::int64_t i, std::string p) : id(i), path(std::move(p)) {}
    const char* TypeName() const override { return "registry key"; }
    std::int64_t id;
    std::string path; // "HKLM\SOFTWARE\Kelvenmoor", with each key's own case
};

struct Value {
    std::string name;
    DWORD type = REG_NONE;
    std::string data;
};

struct Key {
    std::int64_t id = 0;
    std::string name;
};

// A prepared statement, reset when the use ends.
class Use {
public:
    explicit Use(sqlite3_stmt* s) : s_(s) {}
    ~Use() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    Use& Bind(int i, std::int64_t v) {
        sqlite3_bind_int64(s_, i, v);
        return *this;
    }
    Use& Bind(int i, std::string_view v) {
        sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Use& BindBlob(int i, std::string_view v) {
        sqlite3_bind_blob(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    int Step() { return sqlite3_step(s_); }
    std::int64_t Int(int c) const { return sqlite3_column_int64(s_, c); }
    std::string Text(int c) const {
        auto* p = static_cast<const char*>(sqlite3_column_blob(s_, c));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s_, c))) : std::string();
    }

private:
    sqlite3_stmt* s_;
};

enum Sql {
    kChild,
    kKeyExists,
    kInsertKey,
    kValues,
    kSetValue,
    kDeleteValue,
    kSubkeys,
    kDeleteTreeValues,
    kDeleteTreeKeys,
    kBegin,
    kCommit,
    kRollback,
    kSqlCount
};

const char* const kStatements[kSqlCount] = {
    "SELECT id, name FROM keys WHERE parent = ?1 AND lname = ?2",
    "SELECT 1 FROM keys WHERE id = ?1",
    "INSERT INTO keys(parent, name, lname) VALUES(?1, ?2, ?3)",
    "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY rowid",
    "INSERT INTO vals(key, name, lname, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT(key, lname) DO UPDATE SET type = excluded.type, data = excluded.data",
    "DELETE FROM vals WHERE key = ?1 AND lname = ?2",
    "SELECT id, name FROM keys WHERE parent = ?1 ORDER BY id",
    "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN sub ON k.parent = sub.id) "
    "DELETE FROM vals WHERE key IN sub",
    "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN sub ON k.parent = sub.id) "
    "DELETE FROM keys WHERE id IN sub",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
};

const char* const kSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE IF NOT EXISTS meta(k TEXT PRIMARY KEY, v TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL,"
    " name TEXT NOT NULL, lname TEXT NOT NULL);"
    "CREATE UNIQUE INDEX IF NOT EXISTS keys_by_parent ON keys(parent, lname);"
    "CREATE TABLE IF NOT EXISTS vals(key INTEGER NOT NULL, name TEXT NOT NULL, lname TEXT NOT NULL,"
    " type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, lname));"
    "INSERT OR IGNORE INTO keys(id, parent, name, lname) VALUES"
    " (1, 0, 'HKEY_LOCAL_MACHINE', 'hkey_local_machine'), (2, 0, 'HKEY_CURRENT_USER', 'hkey_current_user');"
    "INSERT OR IGNORE INTO meta(k, v) VALUES('format', 'w95-registry 1');"
    "COMMIT;";

// The session's connection to the hive and what it has read.
class Hive {
public:
    ~Hive() {
        for (auto* s : statements_)
            if (s) sqlite3_finalize(s);
        if (db_) sqlite3_close(db_);
        if (counter_) munmap(counter_, sizeof(std::uint64_t));
    }

    // ERROR_SUCCESS when the hive can be used; opens it on first use.
    LONG Ready(sim::Session& s) {
        if (!opened_) Open(s);
        if (status_ != ERROR_SUCCESS) return status_;
        // Another program's write since the last call drops everything read.
        if (counter_) {
            std::uint64_t now = std::atomic_ref<std::uint64_t>(*counter_).load(std::memory_order_acquire);
            if (now != seen_) {
                DropCache();
                seen_ = now;
            }
        } else {
            DropCache();
        }
        return ERROR_SUCCESS;
    }
    const std::string& problem() const { return problem_; }

    Use Statement(Sql which) { return Use(statements_[which]); }

    // Child key by name (ignoring case); `fresh` skips the cache (inside write transactions).
    bool Child(std::int64_t parent, std::string_view name, Key* out, bool fresh, LONG* error) {
        std::string lname = Lower(name);
        if (!fresh) {
            auto it = children_.find({parent, lname});
            if (it != children_.end()) {
                if (it->second.id == 0) return false;
                *out = it->second;
                return true;
            }
        }
        Use q = Statement(kChild);
        q.Bind(1, parent).Bind(2, lname);
        int rc = q.Step();
        Key found;
        if (rc == SQLITE_ROW) {
            found.id = q.Int(0);
            found.name = q.Text(1);
        } else if (rc != SQLITE_DONE) {
            *error = ERROR_CANTREAD;
            return false;
        }
        if (!fresh) children_[{parent, lname}] = found;
        if (found.id == 0) return false;
        *out = found;
        return true;
    }

    // Whether the key still exists (a handle may outlive its key).
    LONG Exists(std::int64_t id, bool fresh) {
        if (id == kLocalMachine || id == kCurrentUser) return ERROR_SUCCESS;
        if (!fresh && values_.count(id)) return ERROR_SUCCESS;
        Use q = Statement(kKeyExists);
        q.Bind(1, id);
        int rc = q.Step();
        if (rc == SQLITE_ROW) return ERROR_SUCCESS;
        return rc == SQLITE_DONE ? ERROR_KEY_DELETED : ERROR_CANTREAD;
    }

    // The values of a key, in creation order (cached).
    const std::vector<Value>* Values(std::int64_t id, LONG* error) {
        auto it = values_.find(id);
        if (it != values_.end()) return &it->second;
        if (LONG e = Exists(id, true); e != ERROR_SUCCESS) {
            *error = e;
            return nullptr;
        }
        std::vector<Value> list;
        Use q = Statement(kValues);
        q.Bind(1, id);
        int rc;
        while ((rc = q.Step()) == SQLITE_ROW)
            list.push_back(Value{q.Text(0), static_cast<DWORD>(q.Int(1)), q.Text(2)});
        if (rc != SQLITE_DONE) {
            *error = ERROR_CANTREAD;
            return nullptr;
        }
        return &values_.emplace(id, std::move(list)).first->second;
    }

    // Inside a write transaction: a new child key; its id, or 0.
    std::int64_t InsertKey(std::int64_t parent, std::string_view name) {
        Use ins = Statement(kInsertKey);
        ins.Bind(1, parent).Bind(2, name).Bind(3, Lower(name));
        return ins.Step() == SQLITE_DONE ? sqlite3_last_insert_rowid(db_) : 0;
    }

    int Changes() const { return sqlite3_changes(db_); }

    // Runs `change` in a write transaction on the existing key `id`: committed when it answers
    // ERROR_SUCCESS, rolled back otherwise. Other programs are told only when something changed.
    template <class F> LONG Write(std::int64_t id, F change) {
        {
            Use b = Statement(kBegin);
            if (b.Step() != SQLITE_DONE) return ERROR_CANTWRITE;
        }
        int before = sqlite3_total_changes(db_);
        LONG e = Exists(id, true);
        if (e == ERROR_SUCCESS) e = change();
        int rc = SQLITE_DONE;
        if (e == ERROR_SUCCESS) {
            Use c = Statement(kCommit);
            rc = c.Step();
            if (rc != SQLITE_DONE) e = ERROR_CANTWRITE;
        }
        if (e != ERROR_SUCCESS) {
            if (!sqlite3_get_autocommit(db_)) {
                Use r = Statement(kRollback);
                r.Step();
            }
            return e;
        }
        if (sqlite3_total_changes(db_) != before) {
            if (counter_) std::atomic_ref<std::uint64_t>(*counter_).fetch_add(1, std::memory_order_release);
            DropCache();
        }
        return ERROR_SUCCESS;
    }

private:
    void DropCache() {
        children_.clear();
        values_.clear();
    }

    void Fail(sim::Session& s, LONG status, const std::string& message) {
        status_ = status;
        problem_ = message;
        std::fprintf(stderr, "w95: %s\n", message.c_str());
        s.transcript().Add(sim::kind::RegistryError, message);
        for (auto*& st : statements_)
            if (st) sqlite3_finalize(st), st = nullptr;
        if (db_) sqlite3_close(db_), db_ = nullptr;
    }

    void Open(sim::Session& s) {
        opened_ = true;
        std::string path = s.machine().registry_file().string();
        if (sqlite3_open_v2(path.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            Fail(s, ERROR_CANTOPEN,
                 "registry hive " + path +
                     " cannot be opened: " + (db_ ? sqlite3_errmsg(db_) : "out of memory"));
            return;
        }
        sqlite3_busy_timeout(db_, 10000);
        sqlite3_extended_result_codes(db_, 0);

        // What is there: a hive, nothing yet (a new machine), or something else.
        sqlite3_stmt* q = nullptr;
        int rc = sqlite3_prepare_v2(db_, "SELECT count(*) FROM sqlite_master", -1, &q, nullptr);
        std::int64_t objects = -1;
        if (rc == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW) objects = sqlite3_column_int64(q, 0);
        std::string why = objects < 0 ? sqlite3_errmsg(db_) : "";
        sqlite3_finalize(q);
        if (objects < 0) {
            Fail(s, ERROR_REGISTRY_CORRUPT, "registry hive " + path + " is damaged: " + why);
            return;
        }
        if (objects > 0) {
            q = nullptr;
            std::string format;
            if (sqlite3_prepare_v2(db_, "SELECT v FROM meta WHERE k = 'format'", -1, &q, nullptr) ==
                    SQLITE_OK &&
                sqlite3_step(q) == SQLITE_ROW)
                format = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
            sqlite3_finalize(q);
            if (format != kFormat) {
                Fail(s, ERROR_REGISTRY_CORRUPT,
                     "registry hive " + path + " is damaged: it is not a registry hive of this format");
                return;
            }
        }
        char* err = nullptr;
        if (sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, &err) != SQLITE_OK ||
            (objects == 0 && sqlite3_exec(db_, kSchema, nullptr, nullptr, &err) != SQLITE_OK)) {
            std::string message = err ? err : sqlite3_errmsg(db_);
            sqlite3_free(err);
            if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            Fail(s, ERROR_CANTWRITE, "registry hive " + path + " cannot be set up: " + message);
            return;
        }
        sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        for (int i = 0; i < kSqlCount; ++i) {
            if (sqlite3_prepare_v3(db_, kStatements[i], -1, SQLITE_PREPARE_PERSISTENT, &statements_[i],
                                   nullptr) != SQLITE_OK) {
                Fail(s, ERROR_REGISTRY_CORRUPT,
                     "registry hive " + path + " is damaged: " + sqlite3_errmsg(db_));
                return;
            }
        }
        OpenCounter(path + ".gen");
    }

    void OpenCounter(const std::string& path) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return; // no counter: every call reads the hive afresh
        struct stat st {};
        if (fstat(fd, &st) == 0 && st.st_size < static_cast<off_t>(sizeof(std::uint64_t)))
            if (ftruncate(fd, sizeof(std::uint64_t)) != 0) {
                ::close(fd);
                return;
            }
        void* p = mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        if (p == MAP_FAILED) return;
        counter_ = static_cast<std::uint64_t*>(p);
        seen_ = std::atomic_ref<std::uint64_t>(*counter_).load(std::memory_order_acquire);
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* statements_[kSqlCount] = {};
    bool opened_ = false;
    LONG status_ = ERROR_SUCCESS;
    std::string problem_;
    std::uint64_t* counter_ = nullptr;
    std::uint64_t seen_ = 0;
    std::map<std::pair<std::int64_t, std::string>, Key> children_; // id 0: known to be missing
    std::unordered_map<std::int64_t, std::vector<Value>> values_;
};

// ---- handles and paths ----

struct Opened {
    std::int64_t id = 0;
    std::string_view path;           // of `hold`, or a root's name
    std::shared_ptr<KeyObject> hold; // keeps the open key for the length of the call
};

// The key behind a handle: a predefined root or an open key.
bool Resolve(sim::Session& s, HKEY h, Opened* out) {
    ULONG v = HandleToUlong(h);
    if (v == 0x80000002u) {
        *out = {kLocalMachine, "HKLM", nullptr};
        return true;
    }
    if (v == 0x80000001u) {
        *out = {kCurrentUser, "HKCU", nullptr};
        return true;
    }
    if (v & 0x80000000u) return false;
    auto object = s.handles().Get(h);
    if (!object) return false;
    const sim::KernelObject& o = *object;
    if (typeid(o) != typeid(KeyObject)) return false; // cheaper than a dynamic cast
    auto k = std::static_pointer_cast<KeyObject>(std::move(object));
    out->id = k->id;
    out->path = k->path;
    out->hold = std::move(k);
    return true;
}

// Splits "A\B\C" into its parts; a leading backslash or an empty part is a bad path, a trailing one is
// ignored.
LONG SplitPath(LPCSTR sub, std::vector<std::string_view>* parts) {
    if (!sub) return ERROR_SUCCESS;
    std::string_view rest(sub);
    if (!rest.empty() && rest.back() == '\\') rest.remove_suffix(1);
    if (rest.empty()) return ERROR_SUCCESS;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = rest.find('\\', start);
        std::string_view part = rest.substr(start, end == std::string_view::npos ? end : end - start);
        if (part.empty()) return ERROR_BAD_PATHNAME;
        if (part.size() > kMaxNameLength) return ERROR_INVALID_PARAMETER;
        parts->push_back(part);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return ERROR_SUCCESS;
}

HKEY NewHandle(sim::Session& s, std::int64_t id, std::string path) {
    sim::Process* p = s.current_process();
    return static_cast<HKEY>(
        s.handles().Add(std::make_shared<KeyObject>(id, std::move(path)), p ? p->id() : 0));
}

Hive& HiveOf(sim::Session& s) {
    return s.Get<Hive>();
}

// Common start of every call: the hive is usable and the handle names an existing key.
LONG Start(sim::Session& s, HKEY h, Opened* key) {
    Hive& hive = HiveOf(s);
    if (LONG e = hive.Ready(s); e != ERROR_SUCCESS) return e;
    if (!Resolve(s, h, key)) return ERROR_INVALID_HANDLE;
    return ERROR_SUCCESS;
}

// Text of a value for the transcript.
std::string Show(DWORD type, const BYTE* data, DWORD size) {
    auto* chars = reinterpret_cast<const char*>(data);
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        return std::string(chars, strnlen(chars, size));
    case REG_DWORD:
        if (size == 4) {
            DWORD v = static_cast<DWORD>(data[0]) | static_cast<DWORD>(data[1]) << 8 |
                      static_cast<DWORD>(data[2]) << 16 | static_cast<DWORD>(data[3]) << 24;
            return std::to_string(v);
        }
        break;
    case REG_MULTI_SZ: {
        std::string out;
        std::size_t i = 0;
        while (i < size && chars[i]) {
            std::size_t n = strnlen(chars + i, size - i);
            if (!out.empty()) out += " | ";
            out.append(chars + i, n);
            i += n + 1;
        }
        return out;
    }
    default:
        break;
    }
    std::string out;
    char hex[4];
    for (DWORD i = 0; i < size; ++i) {
        std::snprintf(hex, sizeof hex, i ? " %02X" : "%02X", data[i]);
        out += hex;
    }
    return out;
}

std::string ValueLabel(LPCSTR name) {
    return (name && *name) ? std::string(name) : std::string("(Default)");
}

// Copies a name into a character buffer whose size (in, terminator included) and length (out, without it)
// are in *size.
LONG CopyName(const std::string& name, LPSTR buffer, LPDWORD size) {
    if (!buffer || !size) return ERROR_INVALID_PARAMETER;
    if (*size < name.size() + 1) {
        *size = static_cast<DWORD>(name.size() + 1);
        return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// Copies value data: NULL data asks for the size; a short buffer gets ERROR_MORE_DATA and the size.
LONG CopyData(const Value& v, LPDWORD type, LPBYTE data, LPDWORD size) {
    if (data && !size) return ERROR_INVALID_PARAMETER;
    if (type) *type = v.type;
    if (!size) return ERROR_SUCCESS;
    DWORD needed = static_cast<DWORD>(v.data.size());
    if (!data) {
        *size = needed;
        return ERROR_SUCCESS;
    }
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, v.data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

const Value* FindValue(const std::vector<Value>& values, std::string_view name) {
    for (auto& v : values)
        if (SameIgnoringCase(v.name, name)) return &v;
    return nullptr;
}

LONG OpenOrCreate(HKEY hKey, LPCSTR lpSubKey, bool create, PHKEY phkResult, LPDWORD disposition) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    sim::Session& s = sim::RequireSession();
    Opened at;
    if (LONG e = Start(s, hKey, &at); e != ERROR_SUCCESS) return e;
    std::vector<std::string_view> parts;
    if (lpSubKey && *lpSubKey == '\\') return ERROR_BAD_PATHNAME;
    if (LONG e = SplitPath(lpSubKey, &parts); e != ERROR_SUCCESS) return e;
    Hive& hive = HiveOf(s);
    LONG error = ERROR_SUCCESS;
    std::string path(at.path);
    if (!create) {
        if (LONG e = hive.Exists(at.id, false); e != ERROR_SUCCESS) return e;
        for (auto part : parts) {
            Key child;
            if (!hive.Child(at.id, part, &child, false, &error)) return error ? error : ERROR_FILE_NOT_FOUND;
            at.id = child.id;
            path += "\\" + child.name;
        }
        *phkResult = NewHandle(s, at.id, path);
        return ERROR_SUCCESS;
    }
    bool created = false;
    LONG e = hive.Write(at.id, [&]() -> LONG {
        for (auto part : parts) {
            Key child;
            if (hive.Child(at.id, part, &child, true, &error)) {
                at.id = child.id;
                path += "\\" + child.name;
                continue;
            }
            if (error) return error;
            std::int64_t id = hive.InsertKey(at.id, part);
            if (!id) return ERROR_CANTWRITE;
            at.id = id;
            path += "\\" + std::string(part);
            created = true;
        }
        return ERROR_SUCCESS;
    });
    if (e != ERROR_SUCCESS) return e;
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *phkResult = NewHandle(s, at.id, path);
    return ERROR_SUCCESS;
}

} // namespace
} // namespace registry

using namespace registry;

LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM, PHKEY phkResult) {
    return OpenOrCreate(hKey, lpSubKey, false, phkResult, nullptr);
}

LONG RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
    return OpenOrCreate(hKey, lpSubKey, false, phkResult, nullptr);
}

LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES,
                     PHKEY phkResult, LPDWORD lpdwDisposition) {
    return OpenOrCreate(hKey, lpSubKey, true, phkResult, lpdwDisposition);
}

LONG RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
    return OpenOrCreate(hKey, lpSubKey, true, phkResult, nullptr);
}

LONG RegCloseKey(HKEY hKey) {
    sim::Session& s = sim::RequireSession();
    ULONG v = HandleToUlong(hKey);
    if (v == 0x80000001u || v == 0x80000002u) return ERROR_SUCCESS;
    if (!s.handles().GetAs<KeyObject>(hKey)) return ERROR_INVALID_HANDLE;
    s.handles().Close(hKey);
    return ERROR_SUCCESS;
}

LONG RegFlushKey(HKEY hKey) {
    sim::Session& s = sim::RequireSession();
    Opened key;
    return Start(s, hKey, &key);
}

LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData) {
    sim::Session& s = sim::RequireSession();
    Opened key;
    if (LONG e = Start(s, hKey, &key); e != ERROR_SUCCESS) return e;
    if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
    LONG error = ERROR_SUCCESS;
    const std::vector<Value>* values = HiveOf(s).Values(key.id, &error);
    if (!values) return error;
    const Value* v = FindValue(*values, lpValueName ? lpValueName : "");
    if (!v) return ERROR_FILE_NOT_FOUND;
    return CopyData(*v, lpType, lpData, lpcbData);
}

LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
    sim::Session& s = sim::RequireSession();
    Opened key;
    if (LONG e = Start(s, hKey, &key); e != ERROR_SUCCESS) return e;
    if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
    std::string name = lpValueName ? lpValueName : "";
    if (name.size() > kMaxNameLength) return ERROR_INVALID_PARAMETER;
    std::string data(reinterpret_cast<const char*>(lpData), lpData ? cbData : 0);
    if (dwType == REG_SZ) {
        // Kept up to the first NUL, always with one.
        data.resize(strnlen(data.data(), data.size()));
        data.push_back('\0');
    } else if (dwType == REG_DWORD && cbData != 4) {
        return ERROR_INVALID_PARAMETER;
    }
    Hive& hive = HiveOf(s);
    LONG e = hive.Write(key.id, [&]() -> LONG {
        Use set = hive.Statement(kSetValue);
        set.Bind(1, key.id).Bind(2, name).Bind(3, Lower(name)).Bind(4, static_cast<std::int64_t>(dwType));
        set.BindBlob(5, data);
        return set.Step() == SQLITE_DONE ? ERROR_SUCCESS : ERROR_CANTWRITE;
    });
    if (e != ERROR_SUCCESS) return e;
    s.transcript().Add(sim::kind::RegistrySet, std::string(key.path) + "\\" + ValueLabel(lpValueName) +
                                                   " = " +
                                                   Show(dwType, reinterpret_cast<const BYTE*>(data.data()),
                                                        static_cast<DWORD>(data.size())));
    return ERROR_SUCCESS;
}

LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
    sim::Session& s = sim::RequireSession();
    Opened key;
    if (LONG e = Start(s, hKey, &key); e != ERROR_SUCCESS) return e;
    std::string name = lpValueName ? lpValueName : "";
    Hive& hive = HiveOf(s);
    LONG e = hive.Write(key.id, [&]() -> LONG {
        Use del = hive.Statement(kDeleteValue);
        del.Bind(1, key.id).Bind(2, Lower(name));
        if (del.Step() != SQLITE_DONE) return ERROR_CANTWRITE;
        return hive.Changes() ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
    if (e != ERROR_SUCCESS) return e;
    s.transcript().Add(sim::kind::RegistryDelete, std::string(key.path) + "\\" + ValueLabel(lpValueName));
    return ERROR_SUCCESS;
}

LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
    sim::Session& s = sim::RequireSession();
    Opened at;
    if (LONG e = Start(s, hKey, &at); e != ERROR_SUCCESS) return e;
    std::vector<std::string_view> parts;
    if (lpSubKey && *lpSubKey == '\\') return ERROR_BAD_PATHNAME;
    if (LONG e = SplitPath(lpSubKey, &parts); e != ERROR_SUCCESS) return e;
    if (parts.empty())
        return (at.id == kLocalMachine || at.id == kCurrentUser) ? ERROR_ACCESS_DENIED : ERROR_BAD_PATHNAME;
    Hive& hive = HiveOf(s);
    std::string path(at.path);
    LONG e = hive.Write(at.id, [&]() -> LONG {
        LONG error = ERROR_SUCCESS;
        for (auto part : parts) {
            Key child;
            if (!hive.Child(at.id, part, &child, true, &error)) return error ? error : ERROR_FILE_NOT_FOUND;
            at.id = child.id;
            path += "\\" + child.name;
        }
        // Windows 95 deletes the key with everything below it.
        Use values = hive.Statement(kDeleteTreeValues);
        values.Bind(1, at.id);
        Use keys = hive.Statement(kDeleteTreeKeys);
        keys.Bind(1, at.id);
        return values.Step() == SQLITE_DONE && keys.Step() == SQLITE_DONE ? ERROR_SUCCESS : ERROR_CANTWRITE;
    });
    if (e != ERROR_SUCCESS) return e;
    s.transcript().Add(sim::kind::RegistryDelete, path + "\\");
    return ERROR_SUCCESS;
}

namespace registry {
namespace {
// The subkeys of a key, in creation order.
LONG Subkeys(Hive& hive, std::int64_t id, std::vector<Key>* out) {
    if (LONG e = hive.Exists(id, true); e != ERROR_SUCCESS) return e;
    Use q = hive.Statement(kSubkeys);
    q.Bind(1, id);
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW)
        out->push_back(Key{q.Int(0), q.Text(1)});
    return rc == SQLITE_DONE ? ERROR_SUCCESS : ERROR_CANTREAD;
}
} // namespace
} // namespace registry

LONG RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcName, LPDWORD, LPSTR lpClass,
                   LPDWORD lpcClass, LPFILETIME lpftLastWriteTime) {
    sim::Session& s = sim::RequireSession();
    Opened key;
    if (LONG e = Start(s, hKey, &key); e != ERROR_SUCCESS) return e;
    if (!lpName || !lpcName) return ERROR_INVALID_PARAMETER;
    std::vector<Key> subkeys;
    if (LONG e = Subkeys(HiveOf(s), key.id, &subkeys); e != ERROR_SUCCESS) return e;
    if (dwIndex >= subkeys.size()) return ERROR_NO_MORE_ITEMS;
    if (LONG e = CopyName(subkeys[dwIndex].name, lpName, lpcName); e != ERROR_SUCCESS) return e;
    if (lpClass && lpcClass && *lpcClass) *lpClass = '\0';
    if (lpcClass) *lpcClass = 0;
    if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{0, 0};
    return ERROR_SUCCESS;
}

LONG RegEnumKeyA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName) {
    return RegEnumKeyExA(hKey, dwIndex, lpName, &cchName, nullptr, nullptr, nullptr, nullptr);
}

LONG RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD,
                   LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    sim::Session& s = sim::RequireSession();
    Opened key;
    if (LONG e = Start(s, hKey, &key); e != ERROR_SUCCESS) return e;
    if (!lpValueName || !lpcchValueName || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    LONG error = ERROR_SUCCESS;
    const std::vector<Value>* values = HiveOf(s).Values(key.id, &error);
    if (!values) return error;
    if (dwIndex >= values->size()) return ERROR_NO_MORE_ITEMS;
    const Value& v = (*values)[dwIndex];
    if (LONG e = CopyName(v.name, lpValueName, lpcchValueName); e != ERROR_SUCCESS) return e;
    return CopyData(v, lpType, lpData, lpcbData);
}

LONG RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcClass, LPDWORD, LPDWORD lpcSubKeys,
                      LPDWORD lpcMaxSubKeyLen, LPDWORD lpcMaxClassLen, LPDWORD lpcValues,
                      LPDWORD lpcMaxValueNameLen, LPDWORD lpcMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                      LPFILETIME lpftLastWriteTime) {
    sim::Session& s = sim::RequireSession();
    Opened key;
    if (LONG e = Start(s, hKey, &key); e != ERROR_SUCCESS) return e;
    std::vector<Key> subkeys;
    if (LONG e = Subkeys(HiveOf(s), key.id, &subkeys); e != ERROR_SUCCESS) return e;
    LONG error = ERROR_SUCCESS;
    const std::vector<Value>* values = HiveOf(s).Values(key.id, &error);
    if (!values) return error;
    DWORD max_key = 0, max_name = 0, max_data = 0;
    for (auto& k : subkeys)
        max_key = std::max(max_key, static_cast<DWORD>(k.name.size()));
    for (auto& v : *values) {
        max_name = std::max(max_name, static_cast<DWORD>(v.name.size()));
        max_data = std::max(max_data, static_cast<DWORD>(v.data.size()));
    }
    if (lpClass && lpcClass && *lpcClass) *lpClass = '\0';
    if (lpcClass) *lpcClass = 0;
    if (lpcSubKeys) *lpcSubKeys = static_cast<DWORD>(subkeys.size());
    if (lpcMaxSubKeyLen) *lpcMaxSubKeyLen = max_key;
    if (lpcMaxClassLen) *lpcMaxClassLen = 0;
    if (lpcValues) *lpcValues = static_cast<DWORD>(values->size());
    if (lpcMaxValueNameLen) *lpcMaxValueNameLen = max_name;
    if (lpcMaxValueLen) *lpcMaxValueLen = max_data;
    if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
    if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{0, 0};
    return ERROR_SUCCESS;
}

namespace sim {

std::string RegistryProblem(Session& session) {
    Hive& hive = HiveOf(session);
    hive.Ready(session);
    return hive.problem();
}

} // namespace sim

} // namespace w95
