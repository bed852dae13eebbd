// Windows paths on the machine's drives: mapping to host folders, case, escapes, UNC shares.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/test_machine.h"
#include "w95/windows.h"

using namespace w95;

namespace {
std::string Full(const char* path) {
    char buf[MAX_PATH];
    LPSTR part = nullptr;
    DWORD n = GetFullPathNameA(path, sizeof buf, buf, &part);
    return n ? std::string(buf, n) : "error " + std::to_string(GetLastError());
}

bool MakeFile(const char* path, const std::string& bytes = "x") {
    HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD n = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    CloseHandle(h);
    return n == bytes.size();
}
} // namespace

TEST(FsPaths, FullPathNamesAreNormalised) {
    bvtest::TestMachine m; // the program runs from C:\WINDOWS
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"C:\\A\\B.TXT", "C:\\A\\B.TXT"},
        {"c:/a/b.txt", "C:\\a\\b.txt"},
        {"C:\\A\\..\\..\\..\\B.TXT", "C:\\B.TXT"},
        {"C:\\A\\.\\B\\\\C", "C:\\A\\B\\C"},
        {"B.TXT", "C:\\WINDOWS\\B.TXT"},
        {"..\\B.TXT", "C:\\B.TXT"},
        {"\\X\\Y", "C:\\X\\Y"},
        {"A:NOTE.TXT", "A:\\NOTE.TXT"},
        {"C:\\DIR\\", "C:\\DIR\\"},
        {"C:\\NAME. . ", "C:\\NAME"},
        {"\\\\SERVER\\SHARE\\..\\..\\X", "\\\\SERVER\\SHARE\\X"},
        {"C:\\A*B", "C:\\A*B"},
        {"C:\\A|B", "error 123"},
        {"C:\\A\"B", "error 123"},
        {"C:\\A:B", "error 123"},
        {"", "error 3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Full(c.in), c.out) << c.in;
}

TEST(FsPaths, DotsNeverLeaveTheDrive) {
    bvtest::TestMachine m;
    m.WriteHostFile('C', "INSIDE.TXT", "in");
    // A file next to the machine directory: ".." from the drive's root must not reach it.
    std::ofstream(m.dir() / "secret.txt") << "secret";
    for (const char* p :
         {"C:\\..\\secret.txt", "C:\\WINDOWS\\..\\..\\..\\secret.txt", "..\\..\\..\\secret.txt"})
        EXPECT_EQ(GetFileAttributesA(p), INVALID_FILE_ATTRIBUTES) << p;
    EXPECT_NE(GetFileAttributesA("C:\\..\\INSIDE.TXT"), INVALID_FILE_ATTRIBUTES);
}

TEST(FsPaths, HostSymlinksAreInvisible) {
    bvtest::TestMachine m;
    std::ofstream(m.dir() / "outside.txt") << "outside";
    std::filesystem::create_directory_symlink(m.dir(), m.drive('C') / "link");
    std::filesystem::create_symlink(m.dir() / "outside.txt", m.drive('C') / "file.txt");
    EXPECT_EQ(GetFileAttributesA("C:\\link\\outside.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesA("C:\\LINK\\OUTSIDE.TXT"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA("C:\\file.txt"), INVALID_FILE_ATTRIBUTES);
    // Writing through the link's name neither follows it nor replaces it.
    EXPECT_EQ(CreateFileA("C:\\file.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateFileA("C:\\link\\new.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_FALSE(std::filesystem::exists(m.dir() / "new.txt"));
    EXPECT_EQ(m.ReadHostFile('C', "../outside.txt"), "outside");
    WIN32_FIND_DATAA d;
    HANDLE f = FindFirstFileA("C:\\*", &d);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    do {
        EXPECT_STRNE(d.cFileName, "link");
        EXPECT_STRNE(d.cFileName, "file.txt");
    } while (FindNextFileA(f, &d));
    FindClose(f);
}

TEST(FsPaths, NamesAreFoundIgnoringCaseAndKeepTheirCase) {
    bvtest::TestMachine m;
    ASSERT_TRUE(CreateDirectoryA("C:\\Data", nullptr));
    ASSERT_TRUE(MakeFile("C:\\DATA\\Report.Txt", "hello"));
    EXPECT_EQ(m.ReadHostFile('C', "Data/Report.Txt"), "hello");
    for (const char* p : {"C:\\DATA\\REPORT.TXT", "c:\\data\\report.txt", "C:\\Data\\Report.Txt"})
        EXPECT_EQ(GetFileAttributesA(p), FILE_ATTRIBUTE_ARCHIVE) << p;
    // Replacing it by another case keeps one file with its first name.
    ASSERT_TRUE(MakeFile("C:\\data\\REPORT.TXT", "again"));
    EXPECT_EQ(m.ReadHostFile('C', "Data/Report.Txt"), "again");
    EXPECT_FALSE(std::filesystem::exists(m.drive('C') / "Data" / "REPORT.TXT"));
}

TEST(FsPaths, TooLongNamesAndPaths) {
    bvtest::TestMachine m;
    std::string long_name = "C:\\" + std::string(256, 'A');
    EXPECT_EQ(CreateFileA(long_name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
    std::string deep = "C:";
    while (deep.size() < MAX_PATH + 10)
        deep += "\\ABCDEFGH";
    EXPECT_EQ(GetFileAttributesA(deep.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
    // Relative names that grow past MAX_PATH once made absolute are refused too.
    std::string dir = "C:\\" + std::string(200, 'D');
    ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
    ASSERT_TRUE(SetCurrentDirectoryA(dir.c_str()));
    EXPECT_EQ(CreateFileA(std::string(70, 'F').c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
}

TEST(FsPaths, CurrentDirectoryPerDrive) {
    bvtest::TestMachine m;
    char buf[MAX_PATH];
    ASSERT_EQ(GetCurrentDirectoryA(sizeof buf, buf), 10u);
    EXPECT_STREQ(buf, "C:\\WINDOWS");
    ASSERT_TRUE(CreateDirectoryA("A:\\DISK", nullptr));
    ASSERT_TRUE(SetCurrentDirectoryA("a:\\disk"));
    EXPECT_EQ(GetCurrentDirectoryA(sizeof buf, buf), 7u);
    EXPECT_STREQ(buf, "A:\\DISK");
    // C: still remembers its own current directory.
    EXPECT_EQ(Full("C:X.TXT"), "C:\\WINDOWS\\X.TXT");
    EXPECT_EQ(Full("X.TXT"), "A:\\DISK\\X.TXT");
    EXPECT_EQ(GetCurrentDirectoryA(3, buf), 8u); // too small: the size needed
    EXPECT_FALSE(SetCurrentDirectoryA("C:\\NOWHERE"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(SetCurrentDirectoryA("Q:\\"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DRIVE);
}
