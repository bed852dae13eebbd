// The line reader of list files: 512-byte blocks, one seek per block, lines of at most 253 characters.
//
// What a reader delivers (the list-file format relies on it):
// - control characters (below 0x20, and 0x7F) before a line's first printable character are skipped, so
//   leading tabs and empty lines disappear while leading blanks stay;
// - a line ends at CR or LF; a last line that no CR or LF follows is never delivered;
// - a line of 254 or more characters ends the reading of the file as if it were its end;
// - a line is delivered whole wherever it lies across the 512-byte blocks;
// - a NUL byte inside a line is dropped from it (the rest of the line and of the file is read as usual),
//   so a delivered line never holds a NUL and its length is that of its text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace bv {

// Where a reader takes its bytes from: a file through the platform, or memory.
class ListByteSource {
public:
    virtual ~ListByteSource() = default;
    // Moves to `offset` bytes from the start; false when that fails.
    virtual bool Seek(std::uint32_t offset) = 0;
    // Reads up to `size` bytes at the current offset; the number read, 0 at the end or on failure.
    virtual std::uint32_t Read(void* buffer, std::uint32_t size) = 0;
};

class MemoryByteSource final : public ListByteSource {
public:
    explicit MemoryByteSource(std::string_view bytes) : bytes_(bytes) {}
    bool Seek(std::uint32_t offset) override;
    std::uint32_t Read(void* buffer, std::uint32_t size) override;

private:
    std::string_view bytes_;
    std::size_t offset_ = 0;
};

class ListFileReader {
public:
    static constexpr std::uint32_t kBlockSize = 512;
    static constexpr std::size_t kLineBufferSize = 255; // a line, its terminator, and the byte that ends it
    static constexpr std::size_t kMaxLineLength = 253;

    // Starts again at the beginning of a (new) source.
    void Reset();
    // The next line, terminated, into `line`; its length into `length`. False at the end of the file (and
    // from then on until Reset).
    bool ReadLine(ListByteSource& source, char (&line)[kLineBufferSize], std::size_t* length);

private:
    unsigned char buffer_[kBlockSize] = {};
    std::uint32_t file_offset_ = 0; // the file offset of buffer_[0]
    std::uint32_t position_ = 0;    // the next byte to look at
    std::uint32_t valid_ = 0;       // bytes in the buffer
    bool ended_ = false;
};

} // namespace bv
