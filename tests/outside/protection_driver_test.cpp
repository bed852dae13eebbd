// The protection driver's least version: requests 7-13 through the system's request functions, its message
// log in the shared block, and its record of newly created files.
#include "outside/protection_driver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "database/driver_requests.h"
#include "tests/support/test_machine.h"
#include "w95/windows.h"

namespace {

namespace fs = std::filesystem;

class DriverTest : public ::testing::Test {
protected:
    DriverTest() { fs::create_directories(m_.drive('C') / "BV95" / "LOCAL"); }
    outside::ProtectionDriverState& Start() { return outside::StartProtectionDriver(m_.session()); }
    std::string NewFilesList() const { return m_.ReadHostFile('C', "BV95/LOCAL/NFILES.NFL"); }
    static bool CreateFile(const char* path) {
        w95::HANDLE h = w95::CreateFileA(path, w95::GENERIC_WRITE, 0, nullptr, w95::CREATE_ALWAYS,
                                         w95::FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == w95::INVALID_HANDLE_VALUE) return false;
        w95::CloseHandle(h);
        return true;
    }
    bvtest::TestMachine m_;
};

TEST_F(DriverTest, WithoutTheDriverEveryRequestFails) {
    EXPECT_EQ(w95::CreateFileA(bv::kDriverDevicePath, 0, 0, nullptr, w95::OPEN_ALWAYS, 0, nullptr),
              w95::INVALID_HANDLE_VALUE);
    EXPECT_EQ(w95::GetLastError(), w95::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(bv::RaiseDriverAdminAccess(), bv::DbDriverRequestFailed);
    EXPECT_EQ(bv::StopDriverSmartSave(), bv::DbDriverRequestFailed);
    EXPECT_EQ(bv::LowerDriverApplicationAccess(), bv::DbDriverRequestFailed);
    EXPECT_EQ(bv::SetDriverDriveMask(0), bv::DbDriverRequestFailed);
    EXPECT_EQ(bv::SetDriverFloppyBootSetting(1), bv::DbDriverRequestFailed);
    EXPECT_EQ(bv::SendDriverPasswords("a", "b", nullptr), bv::DbDriverRequestFailed);
    w95::WORD active = 7, floppy = 7;
    EXPECT_EQ(bv::GetDriverState(&active, &floppy), bv::DbDriverRequestFailed);
    EXPECT_EQ(active, 7);
    EXPECT_EQ(outside::FindProtectionDriver(m_.session()), nullptr);
}

TEST_F(DriverTest, ValueRequestsKeepWhatTheySet) {
    outside::ProtectionDriverState& state = Start();
    EXPECT_EQ(bv::RaiseDriverAdminAccess(), bv::DbOk);
    EXPECT_TRUE(state.admin_access);
    EXPECT_EQ(bv::LowerDriverAdminAccess(), bv::DbOk);
    EXPECT_FALSE(state.admin_access);
    EXPECT_EQ(bv::StartDriverSmartSave(), bv::DbOk);
    EXPECT_TRUE(state.smart_save);
    EXPECT_EQ(bv::StopDriverSmartSave(), bv::DbOk);
    EXPECT_FALSE(state.smart_save);
    EXPECT_EQ(bv::RaiseDriverApplicationAccess(), bv::DbOk);
    EXPECT_TRUE(state.application_access);
    EXPECT_EQ(bv::LowerDriverApplicationAccess(), bv::DbOk);
    EXPECT_FALSE(state.application_access);
    EXPECT_EQ(bv::SetDriverDriveMask(0x3FFFFFF), bv::DbOk);
    EXPECT_EQ(state.drive_mask, 0x3FFFFFFu);

    // Request 12 sets what request 7 answers in its second word.
    EXPECT_EQ(bv::SetDriverFloppyBootSetting(0), bv::DbOk);
    w95::WORD active = 9, floppy = 9;
    EXPECT_EQ(bv::GetDriverState(&active, &floppy), bv::DbOk);
    EXPECT_EQ(active, 1);
    EXPECT_EQ(floppy, 0);
    outside::SetProtectionActive(m_.session(), false);
    EXPECT_EQ(bv::SetDriverFloppyBootSetting(1), bv::DbOk);
    EXPECT_EQ(bv::GetDriverState(&active, &floppy), bv::DbOk);
    EXPECT_EQ(active, 0);
    EXPECT_EQ(floppy, 1);
}

TEST_F(DriverTest, RequestBuffersAreChecked) {
    Start();
    struct Case {
        w95::DWORD code;
        w95::DWORD in_size;
        w95::DWORD out_size;
        bool ok;
        w95::DWORD returned;
    };
    const Case cases[] = {
        {7, 0, 4, true, 4},     {7, 0, 2, false, 0}, {8, 4, 0, true, 0},     {8, 2, 0, false, 0},
        {9, 4, 0, true, 0},     {9, 0, 0, false, 0}, {10, 40, 34, true, 34}, {10, 39, 34, false, 0},
        {10, 40, 33, false, 0}, {11, 4, 0, true, 0}, {12, 4, 0, true, 0},    {13, 4, 0, true, 0},
        {13, 3, 0, false, 0},   {6, 4, 4, false, 0}, {14, 4, 4, false, 0},
    };
    for (const Case& c : cases) {
        std::uint8_t in[64] = {1};
        std::uint8_t out[64] = {};
        w95::DWORD returned = 99;
        const w95::BOOL ok = bv::SendDriverRequest(c.code, c.in_size ? in : nullptr, c.in_size,
                                                   c.out_size ? out : nullptr, c.out_size, &returned);
        EXPECT_EQ(ok != 0, c.ok) << "code " << c.code << " in " << c.in_size << " out " << c.out_size;
        EXPECT_EQ(returned, c.returned) << "code " << c.code;
    }
}

TEST_F(DriverTest, PasswordRecordIsKeptAndWrittenBack) {
    outside::ProtectionDriverState& state = Start();
    std::uint8_t record[bv::kDriverPasswordRecordSize] = {};
    ASSERT_EQ(bv::SendDriverPasswords("backup", "Control\xe9", record), bv::DbOk);
    std::uint8_t expected[bv::kDriverPasswordRecordSize] = {};
    std::memcpy(expected, "BACKUP", 6);
    std::memcpy(expected + 17, "CONTROL\xc9", 8);
    EXPECT_EQ(std::memcmp(record, expected, sizeof expected), 0);
    EXPECT_TRUE(state.password_record_set);
    EXPECT_EQ(std::memcmp(state.password_record.data(), expected, sizeof expected), 0);

    // The first 32-bit value must be 1.
    std::uint8_t in[bv::kDriverPasswordInputSize] = {2};
    std::uint8_t out[bv::kDriverPasswordRecordSize] = {};
    EXPECT_FALSE(bv::SendDriverRequest(bv::DriverPasswords, in, sizeof in, out, sizeof out, nullptr));
}

TEST_F(DriverTest, LogBlockHoldsOneLinePerRequest) {
    Start();
    ASSERT_EQ(bv::RaiseDriverAdminAccess(), bv::DbOk);
    ASSERT_EQ(bv::SetDriverDriveMask(0x3FFFFFF), bv::DbOk);
    w95::WORD a = 0, f = 0;
    ASSERT_EQ(bv::GetDriverState(&a, &f), bv::DbOk);
    bv::SendDriverRequest(42, nullptr, 0, nullptr, 0, nullptr);
    const std::string expected = "Request 9 (administrator access): 1\r\n"
                                 "Request 11 (drive mask): 0x03FFFFFF\r\n"
                                 "Request 7 (state): protection 1, floppy boot protection 1\r\n"
                                 "Request 42 refused: unknown request\r\n";
    EXPECT_EQ(outside::DriverLogText(m_.session()), expected);

    // What the control program sees through the named block.
    w95::HANDLE mapping = w95::OpenFileMappingA(w95::FILE_MAP_READ, w95::FALSE, outside::kDriverLogName);
    ASSERT_NE(mapping, nullptr);
    const char* view = static_cast<const char*>(w95::MapViewOfFile(mapping, w95::FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::string(view), expected);
    w95::UnmapViewOfFile(view);
    w95::CloseHandle(mapping);
}

TEST_F(DriverTest, FullLogDropsItsOldestLines) {
    Start();
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(bv::SetDriverDriveMask(static_cast<w95::DWORD>(i)), bv::DbOk);
    const std::string text = outside::DriverLogText(m_.session());
    EXPECT_LT(text.size(), outside::kDriverLogSize);
    EXPECT_GT(text.size(), outside::kDriverLogSize - 100);
    EXPECT_EQ(text.rfind("Request 11 (drive mask): 0x00000BB7\r\n"), text.size() - 37);
    EXPECT_EQ(text.find("Request 11"), 0u);
}

TEST_F(DriverTest, RecordsCreationsOnFixedDisksWhileActiveAndNotRaised) {
    Start();
    ASSERT_TRUE(CreateFile("C:\\NEW.TXT"));
    ASSERT_TRUE(w95::CreateDirectoryA("C:\\NEWDIR", nullptr));
    ASSERT_TRUE(CreateFile("C:\\NEWDIR\\Long Name.txt"));
    ASSERT_TRUE(CreateFile("A:\\FLOPPY.TXT")); // not a fixed disk
    ASSERT_TRUE(CreateFile("C:\\NEW.TXT"));    // exists already: no creation

    ASSERT_EQ(bv::RaiseDriverAdminAccess(), bv::DbOk);
    ASSERT_TRUE(CreateFile("C:\\ADMIN.TXT"));
    ASSERT_EQ(bv::LowerDriverAdminAccess(), bv::DbOk);

    outside::SetProtectionActive(m_.session(), false);
    ASSERT_TRUE(CreateFile("C:\\OFF.TXT"));
    outside::SetProtectionActive(m_.session(), true);

    ASSERT_TRUE(CreateFile("C:\\LAST.TXT"));
    EXPECT_EQ(NewFilesList(), "C:\\NEW.TXT\r\nC:\\NEWDIR\r\nC:\\NEWDIR\\Long Name.txt\r\nC:\\LAST.TXT\r\n");
}

} // namespace
