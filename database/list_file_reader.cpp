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
        if (started) {
            // The run of ordinary characters up to the next CR, LF or NUL goes over at once.
            const unsigned char* from = buffer_ + position_;
            const unsigned char* end = buffer_ + valid_;
            const unsigned char* at = from;
            while (at < end && *at != '\r' && *at != '\n' && *at != '\0')
                ++at;
            auto run = static_cast<std::size_t>(at - from);
            if (used + run > kMaxLineLength)
                break; // 254 characters or more: the reading of the file ends here
            std::memcpy(line + used, from, run);
            used += run;
            position_ += static_cast<std::uint32_t>(run);
            if (at == end) continue;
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
