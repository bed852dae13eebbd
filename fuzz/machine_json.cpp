// Any bytes as a machine's machine.json: a machine or a message naming the file, never a crash or a hang;
// a machine that opens writes a configuration that opens again to the same drives and shares.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "w95/sim/machine.h"

namespace {
// One machine directory for every input, removed at exit; machine.json is rewritten for each.
struct Folder {
    std::filesystem::path dir;
    std::string real; // the folder's real path, which every drive inside it starts with
    Folder() {
        std::string templ = (std::filesystem::temp_directory_path() / "bvfuzz.XXXXXX").string();
        if (!mkdtemp(templ.data())) std::abort();
        dir = templ;
        for (const char* sub : {"C/WINDOWS/SYSTEM", "A", "D", "s"})
            std::filesystem::create_directories(dir / sub);
        real = std::filesystem::canonical(dir).string() + "/";
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Folder folder;
    {
        std::ofstream out(folder.dir / "machine.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string error;
    auto m = w95::sim::Machine::Open(folder.dir, &error);
    if (!m) {
        if (error.empty()) std::abort();
        return 0;
    }
    for (const auto& d : m->config().drives)
        if (!d.outside_machine && d.host.string().rfind(folder.real, 0) != 0) std::abort();
    if (!m->Save(&error)) return 0; // a host folder name the file system refuses to store
    auto again = w95::sim::Machine::Open(folder.dir, &error);
    if (!again || again->config().drives.size() != m->config().drives.size() ||
        again->config().shares.size() != m->config().shares.size())
        std::abort();
    return 0;
}
