#include "database/list_file_reader.h"

#include <algorithm>
#include <cstring>

#include "database/ansi_text.h"

namespace bv {

bool MemoryByteSource::Seek(std::uint32_t offset) {
    if (offset > bytes_.size()) return false;
    offset_ = offset;
    return true;
}

std::uint32_t MemoryByteSource::Read(void* buffer, std::uint32_t size) {
    std::size_t n = std::min<std::size_t>(size, bytes_.size() - offset_);
    if (n) std::memcpy(buffer, bytes_.data() + offset_, n);
    offset_ += n;
    return static_cast<std::uint32_t>(n);
}

void ListFileReader::Reset() {
    file_offset_ = 0;
    position_ = 0;
    valid_ = 0;
    ended_ = false;
}

bool ListFileReader::ReadLine(ListByteSource& source, char (&line)[kLineBufferSize], std::size_t* length) {
    std::size_t used = 0;
    bool started = false;
    line[0] = '\0';
    *length = 0;
    while (!ended_) {
        if (position_ >= valid_) {
            // The next block follows the one just used up; a line that began in it carries on.
            file_offset_ += valid_;
            position_ = 0;
            valid_ = 0;
            if (!source.Seek(file_offset_)) break;
            valid_ = source.Read(buffer_, kBlockSize);
            if (valid_ == 0) break; // end of file: a line without CR or LF is not delivered
        }
        unsigned char c = buffer_[position_++];
        if (!started) {
            if (!IsPrintableAnsi(c)) continue;
            started = true;
        }
        if (c == '\r' || c == '\n') {
            line[used] = '\0';
            *length = used;
            return true;
        }
        if (c == '\0') continue;
        if (used == kMaxLineLength) break; // 254 characters or more: the reading of the file ends here
        line[used++] = static_cast<char>(c);
    }
    ended_ = true;
    line[0] = '\0';
    *length = 0;
    return false;
}

} // namespace bv
