// A read-only network share: reading works, every write is refused as the server refuses it, so that a
// program probing whether a folder is writable sees that it is not. The setting survives the machine file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/test_machine.h"
#include "w95/sim/machine.h"
#include "w95/windows.h"

using namespace w95;

namespace {

TEST(Shares, ReadOnlyShareRefusesEveryWrite) {
    bvtest::TempDir host;
    std::filesystem::create_directories(host.path() / "apps" / "OLD");
    std::filesystem::create_directories(host.path() / "work");
    std::ofstream(host.path() / "apps" / "README.TXT") << "read me";
    auto config = sim::Machine::DefaultConfig();
    sim::ShareConfig apps{"\\\\SCHOOLSRV\\APPS", host.path() / "apps", ""};
    apps.read_only = true;
    config.shares.push_back(apps);
    config.shares.push_back(sim::ShareConfig{"\\\\SCHOOLSRV\\WORK", host.path() / "work", ""});
    bvtest::TestMachine m(config);

    // Reading is as on any share.
    HANDLE h = CreateFileA("\\\\SCHOOLSRV\\APPS\\README.TXT", GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    // Writes of every kind are refused; the writable share next to it takes them.
    struct Case {
        const char* what;
        BOOL ok;
    };
    const Case cases[] = {
        {"create", CreateFileA("\\\\SCHOOLSRV\\APPS\\PROBE.TMP", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0,
                               nullptr) != INVALID_HANDLE_VALUE},
        {"open for writing", CreateFileA("\\\\SCHOOLSRV\\APPS\\README.TXT", GENERIC_WRITE, 0, nullptr,
                                         OPEN_EXISTING, 0, nullptr) != INVALID_HANDLE_VALUE},
        {"make a folder", CreateDirectoryA("\\\\SCHOOLSRV\\APPS\\NEW", nullptr)},
        {"remove a folder", RemoveDirectoryA("\\\\SCHOOLSRV\\APPS\\OLD")},
        {"delete", DeleteFileA("\\\\SCHOOLSRV\\APPS\\README.TXT")},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.ok) << c.what;
    }
    EXPECT_EQ(CreateDirectoryA("\\\\SCHOOLSRV\\APPS\\NEW2", nullptr), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(std::filesystem::exists(host.path() / "apps" / "README.TXT"));
    EXPECT_TRUE(std::filesystem::exists(host.path() / "apps" / "OLD"));
    EXPECT_FALSE(std::filesystem::exists(host.path() / "apps" / "PROBE.TMP"));
    EXPECT_TRUE(CreateDirectoryA("\\\\SCHOOLSRV\\WORK\\NEW", nullptr));

    // The machine file keeps the setting.
    std::string error;
    auto again = sim::Machine::Open(m.dir(), &error);
    ASSERT_TRUE(again) << error;
    ASSERT_EQ(again->config().shares.size(), 2u);
    EXPECT_TRUE(again->config().shares[0].read_only);
    EXPECT_FALSE(again->config().shares[1].read_only);
}

} // namespace
