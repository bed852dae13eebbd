// TextFile: the C runtime's buffered stream calls over w95 file handles.
#include <cstring>

#include "w95/fs/fs.h"
#include "w95/kernel/kernel.h"

namespace w95 {

namespace {
constexpr std::size_t kBufferSize = 4096;
constexpr char kCtrlZ = 0x1A;
} // namespace

std::unique_ptr<TextFile> TextFile::Open(LPCSTR path, LPCSTR mode) {
    if (!mode || !*mode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool plus = false, binary = false;
    for (const char* m = mode + 1; *m; ++m) {
        if (*m == '+')
            plus = true;
        else if (*m == 'b')
            binary = true;
        else if (*m == 't')
            binary = false;
        else {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    }
    DWORD access = 0, disposition = 0;
    std::unique_ptr<TextFile> f(new TextFile());
    switch (mode[0]) {
    case 'r':
        access = GENERIC_READ | (plus ? GENERIC_WRITE : 0);
        disposition = OPEN_EXISTING;
        f->can_read_ = true;
        f->can_write_ = plus;
        break;
    case 'w':
        access = GENERIC_WRITE | (plus ? GENERIC_READ : 0);
        disposition = CREATE_ALWAYS;
        f->can_write_ = true;
        f->can_read_ = plus;
        break;
    case 'a':
        access = GENERIC_WRITE | (plus ? GENERIC_READ : 0);
        disposition = OPEN_ALWAYS;
        f->can_write_ = true;
        f->can_read_ = plus;
        f->append_ = true;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    f->text_ = !binary;
    f->handle_ = CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f->handle_ == INVALID_HANDLE_VALUE) {
        f->handle_ = nullptr;
        return nullptr;
    }
    f->buffer_ = std::make_unique<char[]>(kBufferSize);
    if (f->append_) SetFilePointer(f->handle_, 0, nullptr, FILE_END);
    return f;
}

TextFile::~TextFile() {
    Close();
}

bool TextFile::Close() {
    if (!handle_) return !error_;
    bool ok = Flush();
    CloseHandle(handle_);
    handle_ = nullptr;
    return ok && !error_;
}

bool TextFile::Flush() {
    if (!handle_ || out_ == 0) return true;
    if (append_) SetFilePointer(handle_, 0, nullptr, FILE_END);
    DWORD written = 0;
    bool ok =
        WriteFile(handle_, buffer_.get(), static_cast<DWORD>(out_), &written, nullptr) && written == out_;
    out_ = 0;
    if (!ok) error_ = true;
    return ok;
}

bool TextFile::Fill() {
    if (pos_ < len_) return true;
    if (eof_ || !handle_ || !can_read_) return false;
    if (out_ && !Flush()) return false;
    DWORD got = 0;
    if (!ReadFile(handle_, buffer_.get(), kBufferSize, &got, nullptr)) {
        error_ = true;
        return false;
    }
    pos_ = 0;
    len_ = got;
    if (got == 0) eof_ = true;
    return got > 0;
}

int TextFile::GetChar() {
    if (!Fill()) return -1;
    char c = buffer_[pos_++];
    if (text_) {
        if (c == kCtrlZ) {
            eof_ = true;
            pos_ = len_;
            return -1;
        }
        // CR LF reads as LF; a lone CR stays.
        if (c == '\r' && Fill() && buffer_[pos_] == '\n') {
            ++pos_;
            return '\n';
        }
    }
    return static_cast<unsigned char>(c);
}

char* TextFile::Gets(char* buffer, int size) {
    if (!buffer || size <= 0 || !handle_) return nullptr;
    int n = 0;
    while (n < size - 1) {
        int c = GetChar();
        if (c < 0) break;
        buffer[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buffer[n] = '\0';
    return n == 0 ? nullptr : buffer;
}

std::size_t TextFile::Read(void* data, std::size_t size) {
    std::size_t n = 0;
    auto* p = static_cast<char*>(data);
    while (n < size) {
        int c = GetChar();
        if (c < 0) break;
        p[n++] = static_cast<char>(c);
    }
    return n;
}

std::size_t TextFile::Write(const void* data, std::size_t size) {
    if (!handle_ || !can_write_) {
        error_ = true;
        return 0;
    }
    // Reading and writing share the buffer: drop what was read ahead, moving the file position back.
    if (len_ > pos_) SetFilePointer(handle_, -static_cast<LONG>(len_ - pos_), nullptr, FILE_CURRENT);
    pos_ = len_ = 0;
    const char* p = static_cast<const char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        if (text_ && p[i] == '\n') {
            if (out_ + 2 > kBufferSize && !Flush()) return i;
            buffer_[out_++] = '\r';
        } else if (out_ + 1 > kBufferSize && !Flush()) {
            return i;
        }
        buffer_[out_++] = p[i];
    }
    return size;
}

bool TextFile::Puts(std::string_view text) {
    return Write(text.data(), text.size()) == text.size();
}

} // namespace w95
