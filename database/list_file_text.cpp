// The parts of list-file handling that work on text alone: names, headers, sections.
#include <cstring>

#include "database/ansi_text.h"
#include "database/list_file.h"

namespace bv {

namespace {

constexpr std::size_t kMaxPath = 260; // MAX_PATH, terminator included

bool IsShortNameCharacter(unsigned char c) {
    if (c >= 0x80) return true;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return std::strchr("$%'-_@~`!(){}^#&", c) != nullptr && c != '\0';
}

} // namespace

std::size_t IsListFileName(const char* name, std::size_t size) {
    if (!name) return 0;
    std::size_t n = 0;
    while (n < size && name[n] != '\0')
        ++n;
    if (n == 0 || n >= 13 || n >= size) return 0;
    std::string_view text(name, n);
    std::size_t dot = text.find('.');
    std::string_view base = text.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    if (base.empty() || base.size() > 8) return 0;
    if (dot != std::string_view::npos && (ext.empty() || ext.size() > 3)) return 0;
    for (unsigned char c : base)
        if (!IsShortNameCharacter(c)) return 0;
    for (unsigned char c : ext)
        if (!IsShortNameCharacter(c)) return 0;
    return n;
}

bool IsSectionHeader(std::string_view line, std::string_view section) {
    return line.size() > section.size() + 1 && line.front() == '[' &&
           AnsiStartsWithNoCase(line.substr(1), section);
}

bool ReadListSection(Pool& pool, StringList& list, ListByteSource& source, std::string_view section) {
    StringListClear(pool, list);
    // One reader per read: reads never share a half-read buffer, whoever else reads a list meanwhile.
    ListFileReader reader;
    reader.Reset();
    char line[ListFileReader::kLineBufferSize];
    std::size_t length = 0;
    bool inside = false;
    while (reader.ReadLine(source, line, &length)) {
        std::string_view text(line, length);
        if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
        if (text.empty()) continue;
        if (inside) {
            if (text.front() == '[') return true;
            StringListAppend(pool, list, text); // an entry that cannot be allocated is dropped
        } else if (IsSectionHeader(text, section)) {
            inside = true;
        }
    }
    return true;
}

std::string ReaderViewOfLine(std::string_view raw) {
    std::size_t start = 0;
    while (start < raw.size() && !IsPrintableAnsi(static_cast<unsigned char>(raw[start])))
        ++start;
    std::string out;
    out.reserve(raw.size() - start);
    for (char c : raw.substr(start))
        if (c != '\0') out.push_back(c);
    return out;
}

namespace {

// Calls `line` with every line of `bytes` as the reader cuts them (at CR or LF), empty ones included.
template <class F> void ForEachRawLine(std::string_view bytes, F&& line) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = bytes.size();
        line(bytes.substr(at, end - at));
        at = end + 1;
    }
}

} // namespace

std::string RemoveSectionText(std::string_view file_bytes, std::string_view section) {
    std::string out;
    out.reserve(file_bytes.size() + 2);
    bool removing = false;
    ForEachRawLine(file_bytes, [&](std::string_view raw) {
        std::string line = ReaderViewOfLine(raw);
        if (line.empty()) return;
        if (line.front() == '[') removing = IsSectionHeader(line, section);
        if (removing) return;
        out.append(raw);
        out.append("\r\n");
    });
    return out;
}

bool ReadsToTheEnd(std::string_view file_bytes) {
    bool ok = true;
    ForEachRawLine(file_bytes, [&](std::string_view raw) {
        if (ReaderViewOfLine(raw).size() > ListFileReader::kMaxLineLength) ok = false;
    });
    return ok;
}

bool IsWritableEntry(std::string_view entry) {
    if (entry.size() > ListFileReader::kMaxLineLength) return false;
    if (entry.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return false;
    std::string seen = ReaderViewOfLine(entry);
    return seen.empty() || seen.front() != '['; // a header would end the section
}

bool IsWritableSectionName(std::string_view section) {
    if (section.empty() || section.size() + 2 > ListFileReader::kMaxLineLength) return false;
    for (unsigned char c : section)
        if (!IsPrintableAnsi(c) || c == ']') return false;
    return true;
}

std::string PathBeside(std::string_view path, std::string_view file_name) {
    std::size_t slash = path.rfind('\\');
    if (slash == std::string_view::npos) return {};
    std::string out(path.substr(0, slash + 1));
    out.append(file_name);
    if (out.size() >= kMaxPath) return {};
    return out;
}

std::string InstallDirectoryOfDatabasePath(std::string_view database_path) {
    std::size_t last = database_path.rfind('\\');
    if (last == std::string_view::npos || last == 0) return {};
    std::size_t before = database_path.rfind('\\', last - 1);
    if (before == std::string_view::npos) return {};
    return std::string(database_path.substr(0, before + 1));
}

} // namespace bv
