// Pieces shared by the database's own sources; not for callers.
#pragma once

#include <cstdint>

#include "database/database.h"

namespace bv::detail {

// Where ReadDatabase takes a file's bytes from: the file itself or a copy in memory.
class DatabaseSource {
public:
    virtual ~DatabaseSource() = default;
    // Reads up to `size` bytes at the current position; the number read.
    virtual std::uint32_t Read(std::uint8_t* buffer, std::uint32_t size) = 0;
    // Moves the position back by `size` bytes; false when it cannot.
    virtual bool SeekBack(std::uint32_t size) = 0;
};

// Steps 2-11 of a read, after the file was opened.
DbError ReadDatabaseFrom(SecurityDatabase& db, DatabaseSource& source, bool* enciphered);

} // namespace bv::detail
