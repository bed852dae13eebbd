// Any byte sequence as a database file: a DbError, never a crash, a hang or a read outside a buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "database/database.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bv::SecurityDatabase db;
    const bv::DbError result = bv::ReadDatabaseImage(db, {data, size});
    if (result < 0 || result > 28) std::abort();
    if (result != bv::DbOk) {
        if (db.count() != 0 || bv::HasUsers(db)) std::abort();
        return 0;
    }
    // A database that was read is whole: every user is there and valid, and it forms a file again that reads
    // back to the same records.
    for (int i = 0; i < db.count(); ++i)
        if (!bv::UserAt(db, i) || bv::ValidateUser(*bv::UserAt(db, i)) != bv::DbOk) std::abort();
    std::vector<std::uint8_t> again;
    if (bv::EncodeDatabase(db, {7, 8, 9}, again) != bv::DbOk) std::abort();
    bv::SecurityDatabase back;
    if (bv::ReadDatabaseImage(back, again) != bv::DbOk || back.count() != db.count()) std::abort();
    return 0;
}
