// Windows paths from outside input (NFILES.NFL lines, list entries, installer parameters): parsing, look-up
// on a machine, wildcard matching and 8.3 name forming must never crash or reach outside the drives.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "w95/fs/fs_internal.h"
#include "w95/sim/session.h"
#include "w95/windows.h"

namespace {
struct Machine {
    std::filesystem::path dir;
    std::unique_ptr<w95::sim::Session> session;
    ~Machine() {
        session.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    Machine() {
        std::string templ = (std::filesystem::temp_directory_path() / "bvfuzz.XXXXXX").string();
        if (!mkdtemp(templ.data())) std::abort();
        dir = templ;
        std::string error;
        auto m = w95::sim::Machine::Create(templ, w95::sim::Machine::DefaultConfig(), false, &error);
        if (!m) std::abort();
        std::filesystem::create_directories(m->directory() / "C" / "Long Folder Name" / "sub");
        session = std::make_unique<w95::sim::Session>(std::move(*m));
        session->AdoptHostThread(session->CreateProcess("C:\\WINDOWS\\FUZZ.EXE", "FUZZ.EXE"));
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Machine machine;
    std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t split = input.find('\n');
    std::string path = input.substr(0, split);
    std::string other = split == std::string::npos ? std::string() : input.substr(split + 1);

    char buf[w95::MAX_PATH];
    w95::LPSTR part = nullptr;
    w95::DWORD n = w95::GetFullPathNameA(path.c_str(), sizeof buf, buf, &part);
    if (n && n < sizeof buf && buf[n] != '\0') std::abort();
    w95::GetFileAttributesA(path.c_str());
    w95::GetShortPathNameA(path.c_str(), buf, sizeof buf);
    w95::GetLongPathNameA(path.c_str(), buf, sizeof buf);
    w95::WIN32_FIND_DATAA d;
    w95::HANDLE h = w95::FindFirstFileA(path.c_str(), &d);
    if (h != w95::INVALID_HANDLE_VALUE) w95::FindClose(h);
    if (other.size() <= 300 && path.size() <= 300) {
        w95::fsi::MatchPattern(path, other);
        std::string alias = w95::fsi::MakeShortName(other, [](const std::string& s) {
            return s.find("~1.") != std::string::npos || s.ends_with("~1");
        });
        if (alias.size() > 12) std::abort();
    }
    return 0;
}
