// Devices registered by outside components, and connections to network shares.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "tests/support/test_machine.h"
#include "w95/sim/devices.h"
#include "w95/windows.h"

using namespace w95;

namespace {
// One request the way the system makes it: open, DeviceIoControl, close.
BOOL Request(DWORD code, DWORD in, void* out, DWORD out_size, DWORD* returned) {
    HANDLE h = CreateFileA("\\\\.\\BVVXD", 0, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return FALSE;
    BOOL ok = DeviceIoControl(h, code, &in, sizeof in, out, out_size, returned, nullptr);
    DWORD error = GetLastError();
    CloseHandle(h);
    SetLastError(error);
    return ok;
}

sim::MachineConfig WithShares(const std::filesystem::path& dir) {
    auto c = sim::Machine::DefaultConfig();
    c.shares.push_back(sim::ShareConfig{"\\\\SCHOOLSRV\\BRIM", dir / "share", "Secret"});
    c.shares.push_back(sim::ShareConfig{"\\\\SCHOOLSRV\\PUBLIC", dir / "public", ""});
    return c;
}
} // namespace

TEST(Devices, RequestsReachTheRegisteredDevice) {
    bvtest::TestMachine m;
    DWORD returned = 99;
    WORD state[2] = {};
    // Without the driver the open fails, and so the request.
    EXPECT_FALSE(Request(7, 0, state, sizeof state, &returned));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    std::vector<std::pair<DWORD, DWORD>> calls;
    sim::RegisterDevice(
        m.session(), "BVVXD",
        [&](DWORD code, const void* in, DWORD in_size, void* out, DWORD out_size, DWORD* bytes) {
            DWORD value = 0;
            if (in && in_size >= 4) std::memcpy(&value, in, 4);
            calls.emplace_back(code, value);
            if (code == 7 && out_size >= 4) {
                WORD answer[2] = {1, 0};
                std::memcpy(out, answer, 4);
                *bytes = 4;
                return TRUE;
            }
            if (code == 99) {
                SetLastError(ERROR_NOT_SUPPORTED);
                return FALSE;
            }
            return TRUE;
        });
    ASSERT_TRUE(Request(7, 0, state, sizeof state, &returned));
    EXPECT_EQ(returned, 4u);
    EXPECT_EQ(state[0], 1);
    ASSERT_TRUE(Request(9, 1, nullptr, 0, &returned));
    EXPECT_EQ(returned, 0u);
    EXPECT_FALSE(Request(99, 0, nullptr, 0, &returned));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    EXPECT_EQ(calls, (std::vector<std::pair<DWORD, DWORD>>{{7, 0}, {9, 1}, {99, 0}}));

    // A file handle is not a device; a device handle does not read.
    HANDLE f = CreateFileA("C:\\X.TXT", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    EXPECT_FALSE(DeviceIoControl(f, 7, nullptr, 0, nullptr, 0, &returned, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(f);
    HANDLE d = CreateFileA("\\\\.\\bvvxd", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(d, INVALID_HANDLE_VALUE);
    char c;
    EXPECT_FALSE(ReadFile(d, &c, 1, &returned, nullptr));
    sim::UnregisterDevice(m.session(), "BVVXD");
    EXPECT_FALSE(DeviceIoControl(d, 7, nullptr, 0, state, sizeof state, &returned, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
    CloseHandle(d);

    auto entries = m.session().transcript().Of(sim::kind::Device);
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].text, "\\\\.\\BVVXD: no such device");
    EXPECT_EQ(entries[1].text, "BVVXD 7 ok");
    EXPECT_EQ(entries[3].text, "BVVXD 99 failed");
    EXPECT_EQ(entries[4].text, "BVVXD 7: device gone");
}

TEST(Shares, UncPathsAndConnections) {
    bvtest::TempDir host;
    std::filesystem::create_directories(host.path() / "share" / "BV95");
    std::filesystem::create_directories(host.path() / "public");
    bvtest::TestMachine m(WithShares(host.path()));
    std::ofstream(host.path() / "share" / "BV95" / "BV.DB") << "remote";
    std::ofstream(host.path() / "public" / "README.TXT") << "open";

    // A share without a password is reachable at once; one with a password only once connected.
    EXPECT_EQ(GetFileAttributesA("\\\\schoolsrv\\public\\readme.txt"), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributesA("\\\\SCHOOLSRV\\BRIM\\BV95\\BV.DB"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(GetFileAttributesA("\\\\SCHOOLSRV\\NOPE\\X"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_BAD_NET_NAME);
    EXPECT_EQ(GetFileAttributesA("\\\\ELSEWHERE\\BRIM\\X"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_BAD_NETPATH);
    // "..\.." stays on the share.
    EXPECT_EQ(GetFileAttributesA("\\\\SCHOOLSRV\\PUBLIC\\..\\..\\share\\BV95\\BV.DB"),
              INVALID_FILE_ATTRIBUTES);

    NETRESOURCEA res{};
    res.dwType = RESOURCETYPE_DISK;
    char local[] = "E:";
    char remote[] = "\\\\SCHOOLSRV\\BRIM";
    res.lpLocalName = local;
    res.lpRemoteName = remote;
    EXPECT_EQ(WNetAddConnection2A(&res, "wrong", nullptr, 0), ERROR_INVALID_PASSWORD);
    char bad_remote[] = "\\\\SCHOOLSRV\\NOPE";
    res.lpRemoteName = bad_remote;
    EXPECT_EQ(WNetAddConnection2A(&res, "Secret", nullptr, 0), ERROR_BAD_NET_NAME);
    res.lpRemoteName = remote;
    char taken[] = "C:";
    res.lpLocalName = taken;
    EXPECT_EQ(WNetAddConnection2A(&res, "Secret", nullptr, 0), ERROR_ALREADY_ASSIGNED);
    res.lpLocalName = local;
    ASSERT_EQ(WNetAddConnection2A(&res, "SECRET", nullptr, 0), NO_ERROR); // share passwords ignore case
    EXPECT_EQ(GetDriveTypeA("E:\\"), DRIVE_REMOTE);
    EXPECT_TRUE(GetLogicalDrives() & (1u << 4));
    EXPECT_TRUE(CopyFileA("E:\\BV95\\BV.DB", "C:\\BV.DB", FALSE));
    EXPECT_EQ(m.ReadHostFile('C', "BV.DB"), "remote");
    EXPECT_EQ(GetFileAttributesA("\\\\SCHOOLSRV\\BRIM\\BV95\\BV.DB"), FILE_ATTRIBUTE_NORMAL);
    WIN32_FIND_DATAA d;
    HANDLE h = FindFirstFileA("\\\\SCHOOLSRV\\BRIM\\BV95\\*.DB", &d);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(d.cFileName, "BV.DB");
    FindClose(h);

    EXPECT_EQ(WNetCancelConnectionA("E:", TRUE), NO_ERROR);
    EXPECT_EQ(WNetCancelConnectionA("E:", TRUE), ERROR_NOT_CONNECTED);
    EXPECT_EQ(GetFileAttributesA("E:\\BV95\\BV.DB"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DRIVE);
    EXPECT_EQ(GetFileAttributesA("\\\\SCHOOLSRV\\BRIM\\BV95\\BV.DB"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    // A connection without a drive letter opens the UNC path.
    res.lpLocalName = nullptr;
    ASSERT_EQ(WNetAddConnection2A(&res, "Secret", nullptr, 0), NO_ERROR);
    EXPECT_EQ(GetFileAttributesA("\\\\SCHOOLSRV\\BRIM\\BV95"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(WNetCancelConnectionA("\\\\schoolsrv\\brim", FALSE), NO_ERROR);
}
