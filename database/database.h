// The security database in memory and its operations: binding to a file below the install directory,
// reading and validating, writing, looking groups up, adding groups, the current group, the current-group
// database. Every operation reports a DbError number and never throws.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "database/cipher.h"
#include "database/db_error.h"
#include "database/pool.h"
#include "database/records.h"

namespace bv {

// Header byte 15: the file an object is bound to.
enum DatabaseKind : std::uint8_t {
    DatabaseCurrent = 0,   // LOCAL\BVCURR.DB: the logged-in group and the start-up group
    DatabaseLocal = 1,     // LOCAL\BV.DB: every group of this machine
    DatabaseAdminCopy = 2, // ADMIN\a\b\BV.DB
    DatabaseDefaults = 3,  // DEFS\BV.DB: factory defaults
};

inline constexpr std::size_t kDatabasePathSize = 260;

// The 760-byte header image, the user table and the path. The table and the records live in a Pool and are
// linked by offsets: an object made with the default constructor keeps them in a private HeapPool; the
// shell hook library passes its shared pool. The header's user count is the number of table entries.
class SecurityDatabase {
public:
    SecurityDatabase();
    explicit SecurityDatabase(Pool& pool);
    ~SecurityDatabase(); // frees the users (FreeUsers)
    SecurityDatabase(const SecurityDatabase&) = delete;
    SecurityDatabase& operator=(const SecurityDatabase&) = delete;

    DatabaseHeader header{};
    PoolOffset user_table = 0; // `header.user_count()` PoolOffsets of UserRecords; 0 when there is none
    char path[kDatabasePathSize] = {};

    Pool& pool() const { return *pool_; }
    int count() const { return header.user_count(); }

private:
    std::unique_ptr<HeapPool> own_pool_;
    Pool* pool_;
};

// ---- install directory and paths ----

// Drive and directory of the program named by the RunServices value "Brimvault" (ends with "\"), else
// "C:\BV95\".
std::string GetInstallDirectory();
// Sets every header field to its new-database value, stores `kind`, empties the user table and builds the
// path. True when a path was built, false for an unknown kind. `a` and `b` name an administrator copy (kind
// 2).
bool InitDatabase(SecurityDatabase& db, int kind, const char* a = nullptr, const char* b = nullptr);
// The header of a new database bound to `kind`.
void InitDatabaseHeader(DatabaseHeader& header, int kind);
// path = install directory + the relative path of the header's kind. True when built, false for an unknown
// kind (the path is then empty).
bool BuildDatabasePath(SecurityDatabase& db, const char* a = nullptr, const char* b = nullptr);
// True when `path` begins with "\\" and the server name that follows is this computer's name (any case).
bool IsPathOnThisComputer(std::string_view path);

// ---- reading and writing ----

DbError ValidateHeader(const DatabaseHeader& header);
DbError ValidateUser(const UserRecord& user);

// Loads the file at db.path, enciphered or plain (`enciphered`, when given, says which). On failure the user
// table is empty and the user count 0.
DbError ReadDatabase(SecurityDatabase& db, bool* enciphered = nullptr);
// The same, over the bytes of a file already in memory.
DbError ReadDatabaseImage(SecurityDatabase& db, std::span<const std::uint8_t> bytes,
                          bool* enciphered = nullptr);

// The seed and the two filler values of an enciphered file's SeedPrefix (each 0 to 32767 when drawn).
struct SeedValues {
    std::uint32_t seed = 0;
    std::uint32_t filler2 = 0;
    std::uint32_t filler3 = 0;
};
SeedValues DrawSeedValues();
// The complete enciphered file image of `db` with the given seed values. On failure `out` is empty.
DbError EncodeDatabase(SecurityDatabase& db, const SeedValues& seeds, std::vector<std::uint8_t>& out);
// Writes the header and all users, enciphered, as a complete new file that then replaces the old one; on any
// failure the previous file is left as it was.
DbError WriteDatabase(SecurityDatabase& db);
// Writes this object's header over the users that are on disk now (keeping the file's user count); when
// the file cannot be read, writes this object whole. Never changes this object's users.
DbError SaveHeader(SecurityDatabase& db);

// ---- the user table ----

void FreeUsers(SecurityDatabase& db);
UserRecord* UserAt(SecurityDatabase& db, int index);
const UserRecord* UserAt(const SecurityDatabase& db, int index);
int HasUsers(const SecurityDatabase& db);
// Cursor from HasUsers (1-based); returns the user at cursor - 1 and advances, 0 at the end.
UserRecord* NextUser(SecurityDatabase& db, int& cursor);
UserRecord* FindUserByName(SecurityDatabase& db, std::string_view name);
UserRecord* GetCurrentUser(SecurityDatabase& db);
UserRecord* FindUserByClass(SecurityDatabase& db, int user_class);
// A new user at the end of the table, or null when refused (class 1, 2 or 4 taken; `name` given and used
// already, ignoring case as FindUserByName does; allocation failed). `name` null means unnamed.
UserRecord* AddUser(SecurityDatabase& db, const char* name, int user_class);

// ---- the current group ----

DbError SetCurrentUser(SecurityDatabase& db, std::string_view name);
DbError ResetToStartupGroup(SecurityDatabase& db);
void StampLoginTime(SecurityDatabase& db);
DbError ForceOnAtStartup(SecurityDatabase& db);
// Builds and writes the current-group database (kind 0) from the working database `db`: the group `name`
// (null: the current group of the existing current-group database, else of `db`) and the start-up group.
// The login stamp of the rebuilt current-group database: the time of the rebuild, or the existing file's.
enum class LoginStamp { Renew, Keep };
DbError RebuildCurrentDatabase(SecurityDatabase& db, LoginStamp stamp, const char* name);

// ---- the group record ----

// Every field of `user` to its new-group value; `name` (null: empty) and `user_class`.
void InitUserRecord(UserRecord& user, const char* name, int user_class);
// Gives `user` its own list file "NNNNNNNN.LFL" in the database's directory: the first number whose file
// does not exist and whose name no other group of `db` uses. True when a name was stored, false when none is
// free.
bool AssignListFileName(SecurityDatabase& db, UserRecord& user);

} // namespace bv
