// Arbitrary list files and section names: the section reader and the section removal never crash, never
// hang, never read out of bounds, and agree on what a section is.
//
// Input: one byte n, then n bytes of section name, then the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "database/list_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::size_t name_size = data[0] % 64;
    if (name_size > size - 1) name_size = size - 1;
    std::string_view section(reinterpret_cast<const char*>(data + 1), name_size);
    std::string_view file(reinterpret_cast<const char*>(data + 1 + name_size), size - 1 - name_size);

    bv::OwnedStringList list;
    bv::MemoryByteSource source(file);
    if (bv::ReadListSection(list.pool(), list.list(), source, section) != 1) std::abort();
    for (const std::string& e : list.Entries()) {
        if (e.empty() || e.size() > 253 || e.find('\0') != std::string::npos || e.front() == '[')
            std::abort();
        if (e.find_first_of("\r\n") != std::string::npos) std::abort();
    }

    // After the section is removed the reader finds none of it.
    std::string removed = bv::RemoveSectionText(file, section);
    bv::MemoryByteSource after(removed);
    bv::ReadListSection(list.pool(), list.list(), after, section);
    if (list.count() != 0) std::abort();

    // A section written at the end reads back entry for entry (when the writer would accept it).
    if (bv::IsWritableSectionName(section) && bv::ReadsToTheEnd(removed)) {
        std::string written = removed + "[" + std::string(section) + "]\r\nalpha\r\n  beta\r\n";
        bv::MemoryByteSource again(written);
        bv::ReadListSection(list.pool(), list.list(), again, section);
        auto entries = list.Entries();
        if (entries.size() != 2 || entries[0] != "alpha" || entries[1] != "  beta") std::abort();
    }

    char name[13] = {};
    for (std::size_t i = 0; i < 13 && i < file.size(); ++i)
        name[i] = file[i];
    std::size_t n = bv::IsListFileName(name, 13);
    if (n > 12 || std::string_view(name, n).find_first_of("\\/:*?") != std::string_view::npos) std::abort();
    return 0;
}
