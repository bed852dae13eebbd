// Any bytes as a machine's machine.json: a machine or a message naming the file, never a crash or a hang;
// a machine that opens gives a configuration text that opens again to as many drives and shares.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "w95/sim/machine.h"

namespace {
// One machine directory for every input (with the folders the seed's drives name), removed at exit.
struct Folder {
    std::filesystem::path dir;
    std::string real; // the folder's real path, which every drive inside it starts with
    Folder() {
        std::string templ = (std::filesystem::temp_directory_path() / "bvfuzz.XXXXXX").string();
        if (!mkdtemp(templ.data())) std::abort();
        dir = std::filesystem::canonical(templ);
        for (const char* sub : {"C/WINDOWS/SYSTEM", "A", "D", "s"})
            std::filesystem::create_directories(dir / sub);
        real = dir.string() + "/";
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Folder folder;
    std::string error;
    auto m = w95::sim::Machine::FromText(folder.dir, {reinterpret_cast<const char*>(data), size}, &error);
    if (!m) {
        if (error.empty()) std::abort();
        return 0;
    }
    for (const auto& d : m->config().drives)
        if (!d.outside_machine && d.host.string().rfind(folder.real, 0) != 0) std::abort();
    // A host name that is not UTF-8 is written with replacement characters and may then name no folder.
    auto again = w95::sim::Machine::FromText(folder.dir, m->ConfigText(), &error);
    if (!again) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (again->config().drives.size() != m->config().drives.size() ||
        again->config().shares.size() != m->config().shares.size())
        std::abort();
    return 0;
}
