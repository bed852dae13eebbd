#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "database/safe_file.h"
#include "setup/config_file.h"
#include "tests/support/test_machine.h"
#include "w95/windows.h"

namespace bv {
namespace {

std::vector<std::string> FilesOfDriveRoot(const bvtest::TestMachine& m) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(m.drive('C')))
        if (e.is_regular_file() && e.path().filename() != kReplaceLockFileName) // the lock file stays
            out.push_back(e.path().filename().string());
    return out;
}

TEST(ConfigSysFile, RewriteReplacesTheFileAndLeavesNothingBeside) {
    bvtest::TestMachine m;
    m.WriteHostFile('C', "CONFIG.SYS", "SWITCHES=/F /N\r\nDEVICE=C:\\OLD\\BRIMDRV.SYS\r\nFILES=40\r\n");
    const w95::DWORD kept = w95::FILE_ATTRIBUTE_HIDDEN | w95::FILE_ATTRIBUTE_READONLY;
    ASSERT_TRUE(w95::SetFileAttributesA("C:\\CONFIG.SYS", kept));
    EXPECT_EQ(RewriteConfigSysFile(kConfigSysPath, "C:\\BV95\\BRIMDRV.SYS"), 0);
    EXPECT_EQ(m.ReadHostFile('C', "CONFIG.SYS"),
              "SWITCHES= /F /N\r\nDEVICE=C:\\BV95\\BRIMDRV.SYS\r\nFILES=40\r\n");
    EXPECT_EQ(w95::GetFileAttributesA("C:\\CONFIG.SYS"), kept);
    EXPECT_EQ(FilesOfDriveRoot(m), std::vector<std::string>{"CONFIG.SYS"});
}

TEST(ConfigSysFile, MissingFileCountsAsEmpty) {
    bvtest::TestMachine m;
    EXPECT_EQ(RewriteConfigSysFile(kConfigSysPath, "C:\\BV95\\BRIMDRV.SYS"), 0);
    EXPECT_EQ(m.ReadHostFile('C', "CONFIG.SYS"), "SWITCHES= /F /N\r\nDEVICE=C:\\BV95\\BRIMDRV.SYS\r\n");
    EXPECT_EQ(RewriteConfigSysFile("C:\\OTHER.SYS", std::nullopt), 0);
    EXPECT_EQ(m.ReadHostFile('C', "OTHER.SYS"), "");
}

TEST(ConfigSysFile, FailuresLeaveTheFileExactlyAsItWas) {
    bvtest::TestMachine m;
    const std::string old = "FILES=40\r\nSWITCHES=/F\r\n";
    m.WriteHostFile('C', "CONFIG.SYS", old);
    // Held open by another program without sharing: it cannot be read.
    w95::HANDLE held = w95::CreateFileA(kConfigSysPath, w95::GENERIC_READ | w95::GENERIC_WRITE, 0, nullptr,
                                        w95::OPEN_EXISTING, w95::FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, w95::INVALID_HANDLE_VALUE);
    EXPECT_EQ(RewriteConfigSysFile(kConfigSysPath, "C:\\BV95\\BRIMDRV.SYS"), 6);
    w95::CloseHandle(held);
    EXPECT_EQ(m.ReadHostFile('C', "CONFIG.SYS"), old);
    // A CONFIG.SYS that is a folder is not a file to rewrite.
    std::filesystem::create_directories(m.drive('C') / "DIRCONF.SYS");
    EXPECT_EQ(RewriteConfigSysFile("C:\\DIRCONF.SYS", std::nullopt), 6);
    EXPECT_TRUE(std::filesystem::is_directory(m.drive('C') / "DIRCONF.SYS"));
    // A drive that does not exist cannot take the new file.
    EXPECT_EQ(RewriteConfigSysFile("Q:\\CONFIG.SYS", std::nullopt), 6);
    EXPECT_EQ(FilesOfDriveRoot(m), std::vector<std::string>{"CONFIG.SYS"});
}

} // namespace
} // namespace bv
