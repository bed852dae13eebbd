// Files and directories: contents, error codes, attributes kept for other programs, sharing, media.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_machine.h"
#include "tests/w95/second_program.h"
#include "w95/sim/fs_events.h"
#include "w95/windows.h"

using namespace w95;

namespace {
HANDLE Open(const char* path, DWORD access, DWORD share, DWORD disposition, DWORD attrs = 0) {
    return CreateFileA(path, access, share, nullptr, disposition, attrs, nullptr);
}

bool Write(const char* path, const std::string& bytes) {
    HANDLE h = Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD n = 0;
    BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    CloseHandle(h);
    return ok && n == bytes.size();
}

std::string Read(const char* path) {
    HANDLE h = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (h == INVALID_HANDLE_VALUE) return "error " + std::to_string(GetLastError());
    char buf[256];
    DWORD n = 0;
    ReadFile(h, buf, sizeof buf, &n, nullptr);
    CloseHandle(h);
    return std::string(buf, n);
}

} // namespace

TEST(FsFiles, ReadWriteSeekAndSize) {
    bvtest::TestMachine m;
    HANDLE h = Open("C:\\DATA.BIN", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), 0u);
    DWORD n;
    ASSERT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
    EXPECT_EQ(n, 11u);
    EXPECT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
    char buf[16] = {};
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "world");
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr)); // at the end: success, nothing read
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(SetFilePointer(h, -20, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    EXPECT_EQ(SetFilePointer(h, -6, nullptr, FILE_END), 5u);
    ASSERT_TRUE(SetEndOfFile(h));
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(h, &high), 5u);
    EXPECT_EQ(high, 0u);
    EXPECT_TRUE(FlushFileBuffers(h));
    ASSERT_TRUE(CloseHandle(h));
    EXPECT_EQ(m.ReadHostFile('C', "DATA.BIN"), "hello");
    EXPECT_FALSE(ReadFile(h, buf, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    // A read-only handle cannot write, and the other way round.
    h = Open("C:\\DATA.BIN", GENERIC_READ, 0, OPEN_EXISTING);
    EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(h);
    h = Open("C:\\DATA.BIN", GENERIC_WRITE, 0, OPEN_EXISTING);
    EXPECT_FALSE(ReadFile(h, buf, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(h);
}

TEST(FsFiles, CreationDispositionsAndTheirErrors) {
    bvtest::TestMachine m;
    m.WriteHostFile('C', "OLD.TXT", "old");
    ASSERT_TRUE(CreateDirectoryA("C:\\DIR", nullptr));
    struct Case {
        const char* path;
        DWORD disposition;
        DWORD error; // GetLastError after the call (also on success)
        bool ok;
    } cases[] = {
        {"C:\\OLD.TXT", CREATE_NEW, ERROR_FILE_EXISTS, false},
        {"C:\\OLD.TXT", OPEN_ALWAYS, ERROR_ALREADY_EXISTS, true},
        {"C:\\OLD.TXT", CREATE_ALWAYS, ERROR_ALREADY_EXISTS, true},
        {"C:\\OLD.TXT", OPEN_EXISTING, 0, true},
        {"C:\\NEW1.TXT", OPEN_ALWAYS, 0, true},
        {"C:\\NEW2.TXT", OPEN_EXISTING, ERROR_FILE_NOT_FOUND, false},
        {"C:\\NEW3.TXT", TRUNCATE_EXISTING, ERROR_FILE_NOT_FOUND, false},
        {"C:\\NOWHERE\\X.TXT", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND, false},
        {"C:\\OLD.TXT\\X.TXT", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND, false},
        {"C:\\DIR", OPEN_EXISTING, ERROR_ACCESS_DENIED, false},
        {"C:\\A*.TXT", CREATE_ALWAYS, ERROR_INVALID_NAME, false},
        {"C:\\A<B", CREATE_ALWAYS, ERROR_INVALID_NAME, false},
        {"Q:\\X.TXT", CREATE_ALWAYS, ERROR_INVALID_DRIVE, false},
        {"\\\\NOSERVER\\SHARE\\X", OPEN_EXISTING, ERROR_BAD_NETPATH, false},
        {"C:\\OLD.TXT", 0, ERROR_INVALID_PARAMETER, false},
    };
    for (const auto& c : cases) {
        SetLastError(12345);
        HANDLE h = Open(c.path, GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.ok) << c.path << " " << c.disposition;
        EXPECT_EQ(GetLastError(), c.error) << c.path << " " << c.disposition;
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    EXPECT_EQ(m.ReadHostFile('C', "OLD.TXT"), ""); // CREATE_ALWAYS emptied it
}

TEST(FsFiles, AttributesAreKeptForAnotherProgram) {
    bvtest::TestMachine m;
    HANDLE h = Open("C:\\SECRET.TXT", GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_EQ(GetFileAttributesA("C:\\SECRET.TXT"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    ASSERT_TRUE(SetFileAttributesA("C:\\secret.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(CreateDirectoryA("C:\\HIDDEN DIR", nullptr));
    ASSERT_TRUE(SetFileAttributesA("C:\\HIDDEN DIR", FILE_ATTRIBUTE_HIDDEN));
    m.WriteHostFile('C', "PLAIN.TXT", "p");
    {
        bvtest::SecondProgram other(m.dir());
        EXPECT_EQ(GetFileAttributesA("C:\\SECRET.TXT"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM);
        EXPECT_EQ(GetFileAttributesA("C:\\HIDDEN DIR"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);
        EXPECT_EQ(GetFileAttributesA("C:\\PLAIN.TXT"), FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(GetFileAttributesA("C:\\"), FILE_ATTRIBUTE_DIRECTORY);
        // The other program changes one; the first sees the change.
        ASSERT_TRUE(SetFileAttributesA("C:\\SECRET.TXT", FILE_ATTRIBUTE_NORMAL));
    }
    EXPECT_EQ(GetFileAttributesA("C:\\SECRET.TXT"), FILE_ATTRIBUTE_NORMAL);
    // A write marks a file for backup.
    ASSERT_TRUE(Write("C:\\PLAIN.TXT", "q"));
    EXPECT_EQ(GetFileAttributesA("C:\\PLAIN.TXT"), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(GetFileAttributesA("C:\\GONE.TXT"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(FsFiles, ReadOnlyFilesRefuseWritesAndDeletes) {
    bvtest::TestMachine m;
    ASSERT_TRUE(Write("C:\\RO.TXT", "keep"));
    ASSERT_TRUE(SetFileAttributesA("C:\\RO.TXT", FILE_ATTRIBUTE_READONLY));
    for (DWORD disposition : {OPEN_EXISTING, CREATE_ALWAYS, TRUNCATE_EXISTING, OPEN_ALWAYS}) {
        EXPECT_EQ(Open("C:\\RO.TXT", GENERIC_WRITE, 0, disposition), INVALID_HANDLE_VALUE) << disposition;
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
    EXPECT_FALSE(DeleteFileA("C:\\RO.TXT"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    ASSERT_TRUE(Write("C:\\SRC.TXT", "new"));
    EXPECT_FALSE(CopyFileA("C:\\SRC.TXT", "C:\\RO.TXT", FALSE));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Read("C:\\RO.TXT"), "keep");
    // Clearing the attribute allows the delete; renaming is allowed while it is read-only.
    ASSERT_TRUE(MoveFileA("C:\\RO.TXT", "C:\\RO2.TXT"));
    EXPECT_EQ(GetFileAttributesA("C:\\RO2.TXT"), FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(SetFileAttributesA("C:\\RO2.TXT", FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFileA("C:\\RO2.TXT"));
    EXPECT_FALSE(std::filesystem::exists(m.drive('C') / "RO2.TXT"));
}

TEST(FsFiles, SharingModesAreEnforcedBetweenHandles) {
    bvtest::TestMachine m;
    ASSERT_TRUE(Write("C:\\S.TXT", "s"));
    struct Case {
        DWORD access1, share1, access2, share2;
        bool second_opens;
    } cases[] = {
        {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
        {GENERIC_READ, 0, GENERIC_READ, FILE_SHARE_READ, false},
        {GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, FILE_SHARE_READ, false},
        {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_WRITE, FILE_SHARE_READ, true},
        {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, false}, // 2nd must share writing
        {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
        {0, 0, GENERIC_READ | GENERIC_WRITE, 0, true}, // no access: no conflict
        {GENERIC_READ, FILE_SHARE_READ, 0, 0, true},
    };
    for (const auto& c : cases) {
        HANDLE a = Open("C:\\S.TXT", c.access1, c.share1, OPEN_EXISTING);
        ASSERT_NE(a, INVALID_HANDLE_VALUE);
        HANDLE b = Open("C:\\s.txt", c.access2, c.share2, OPEN_EXISTING);
        EXPECT_EQ(b != INVALID_HANDLE_VALUE, c.second_opens)
            << c.access1 << "/" << c.share1 << " then " << c.access2 << "/" << c.share2;
        if (b == INVALID_HANDLE_VALUE)
            EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        else
            CloseHandle(b);
        CloseHandle(a);
    }
    // An open file cannot be deleted or moved; once closed it can.
    HANDLE a = Open("C:\\S.TXT", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    EXPECT_FALSE(DeleteFileA("C:\\S.TXT"));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(MoveFileA("C:\\S.TXT", "C:\\T.TXT"));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    CloseHandle(a);
    EXPECT_TRUE(DeleteFileA("C:\\S.TXT"));
}

TEST(FsFiles, DirectoriesAndTheirErrors) {
    bvtest::TestMachine m;
    EXPECT_TRUE(CreateDirectoryA("C:\\BV95", nullptr));
    EXPECT_FALSE(CreateDirectoryA("C:\\bv95", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectoryA("C:\\NO\\DEEPER", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_TRUE(CreateDirectoryA("C:\\BV95\\LOCAL", nullptr));
    ASSERT_TRUE(Write("C:\\BV95\\LOCAL\\BV.DB", "db"));
    EXPECT_FALSE(RemoveDirectoryA("C:\\BV95\\LOCAL"));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    EXPECT_FALSE(RemoveDirectoryA("C:\\BV95\\LOCAL\\BV.DB"));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    EXPECT_FALSE(DeleteFileA("C:\\BV95\\LOCAL"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(RemoveDirectoryA("C:\\NOTHERE"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(RemoveDirectoryA("C:\\"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    ASSERT_TRUE(DeleteFileA("C:\\BV95\\LOCAL\\BV.DB"));
    EXPECT_FALSE(DeleteFileA("C:\\BV95\\LOCAL\\BV.DB"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(RemoveDirectoryA("C:\\BV95\\LOCAL"));
    EXPECT_FALSE(std::filesystem::exists(m.drive('C') / "BV95" / "LOCAL"));
    // A program's current directory is in use.
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\BV95"));
    EXPECT_FALSE(RemoveDirectoryA("C:\\BV95"));
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
    EXPECT_TRUE(RemoveDirectoryA("C:\\BV95"));
}

TEST(FsFiles, CopyAndMove) {
    bvtest::TestMachine m;
    ASSERT_TRUE(Write("C:\\A.TXT", "alpha"));
    ASSERT_TRUE(SetFileAttributesA("C:\\A.TXT", FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(CopyFileA("C:\\A.TXT", "C:\\B.TXT", TRUE));
    EXPECT_EQ(Read("C:\\B.TXT"), "alpha");
    EXPECT_EQ(GetFileAttributesA("C:\\B.TXT"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_FALSE(CopyFileA("C:\\A.TXT", "C:\\B.TXT", TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    ASSERT_TRUE(Write("C:\\C.TXT", "charlie"));
    EXPECT_TRUE(CopyFileA("C:\\C.TXT", "C:\\B.TXT", FALSE));
    EXPECT_EQ(Read("C:\\B.TXT"), "charlie");
    EXPECT_FALSE(CopyFileA("C:\\NONE.TXT", "C:\\D.TXT", FALSE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(CopyFileA("C:\\A.TXT", "A:\\A.TXT", FALSE)); // to another drive
    EXPECT_EQ(m.ReadHostFile('A', "A.TXT"), "alpha");

    EXPECT_FALSE(MoveFileA("C:\\A.TXT", "C:\\B.TXT"));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(MoveFileA("C:\\A.TXT", "C:\\WINDOWS\\Moved Here.txt"));
    EXPECT_EQ(Read("C:\\WINDOWS\\MOVEDH~1.TXT"), "alpha");
    EXPECT_EQ(GetFileAttributesA("C:\\A.TXT"), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(MoveFileA("C:\\b.txt", "C:\\B.txt")); // a change of case only
    EXPECT_TRUE(std::filesystem::exists(m.drive('C') / "B.txt"));
    EXPECT_FALSE(std::filesystem::exists(m.drive('C') / "B.TXT"));
    EXPECT_TRUE(MoveFileA("C:\\C.TXT", "A:\\C.TXT")); // across drives: copied, then removed
    EXPECT_EQ(m.ReadHostFile('A', "C.TXT"), "charlie");
    EXPECT_FALSE(std::filesystem::exists(m.drive('C') / "C.TXT"));
    ASSERT_TRUE(CreateDirectoryA("C:\\DIR", nullptr));
    EXPECT_FALSE(MoveFileA("C:\\DIR", "A:\\DIR"));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SAME_DEVICE);
    EXPECT_FALSE(MoveFileA("C:\\DIR", "C:\\DIR\\INSIDE"));
    EXPECT_TRUE(MoveFileA("C:\\DIR", "C:\\WINDOWS\\DIR2"));
    EXPECT_EQ(GetFileAttributesA("C:\\WINDOWS\\DIR2"), FILE_ATTRIBUTE_DIRECTORY);
}

TEST(FsFiles, TranscriptAndObserversSeeCreationsAndDeletions) {
    bvtest::TestMachine m;
    std::vector<std::string> seen;
    int id = sim::AddFileCreatedObserver(m.session(), [&](const std::string& path, bool dir) {
        seen.push_back((dir ? "dir " : "file ") + path);
    });
    ASSERT_TRUE(CreateDirectoryA("C:\\New Folder", nullptr));
    ASSERT_TRUE(Write("C:\\NEWFOL~1\\Letter.txt", "x"));
    ASSERT_TRUE(Write("C:\\NEWFOL~1\\LETTER.TXT", "y")); // exists now: not a creation
    ASSERT_TRUE(CopyFileA("C:\\New Folder\\Letter.txt", "C:\\Copy.txt", FALSE));
    ASSERT_TRUE(DeleteFileA("C:\\COPY.TXT"));
    ASSERT_TRUE(DeleteFileA("C:\\New Folder\\letter.txt"));
    ASSERT_TRUE(RemoveDirectoryA("C:\\NEWFOL~1"));
    sim::RemoveFileCreatedObserver(m.session(), id);
    ASSERT_TRUE(Write("C:\\After.txt", "z"));
    EXPECT_EQ(seen, (std::vector<std::string>{"dir C:\\New Folder", "file C:\\New Folder\\Letter.txt",
                                              "file C:\\Copy.txt"}));
    EXPECT_EQ(m.session().transcript().Text(), "dir.create: C:\\New Folder\n"
                                               "file.create: C:\\New Folder\\Letter.txt\n"
                                               "file.create: C:\\Copy.txt\n"
                                               "file.delete: C:\\Copy.txt\n"
                                               "file.delete: C:\\New Folder\\Letter.txt\n"
                                               "dir.remove: C:\\New Folder\n"
                                               "file.create: C:\\After.txt\n");
}

TEST(FsFiles, MediaKindsAnswerAsWindowsDoes) {
    auto config = sim::Machine::DefaultConfig();
    config.drives[0].media_present = false; // A: empty
    config.drives.push_back(sim::DriveConfig{'D', sim::DriveKind::CdRom, "D", 0x12345678u, "CDROM", true});
    config.drives.push_back(sim::DriveConfig{'B', sim::DriveKind::Floppy, "B", 0x1u, "", true, true});
    config.drives.push_back(sim::DriveConfig{'R', sim::DriveKind::RamDisk, "R", 0x2u, "", true});
    config.drives.push_back(sim::DriveConfig{'Z', sim::DriveKind::Remote, "Z", 0x3u, "", true});
    bvtest::TestMachine m(config);
    m.WriteHostFile('D', "SETUP.EXE", "mz");
    struct Case {
        const char* root;
        UINT type;
    } types[] = {{"A:\\", DRIVE_REMOVABLE},  {"B:\\", DRIVE_REMOVABLE}, {"C:\\", DRIVE_FIXED},
                 {"d:\\", DRIVE_CDROM},      {"R:\\", DRIVE_RAMDISK},   {"Z:\\", DRIVE_REMOTE},
                 {"Q:\\", DRIVE_NO_ROOT_DIR}};
    for (const auto& c : types)
        EXPECT_EQ(GetDriveTypeA(c.root), c.type) << c.root;
    EXPECT_EQ(GetLogicalDrives(), (1u << 0) | (1u << 1) | (1u << 2) | (1u << 3) | (1u << 17) | (1u << 25));

    // No diskette in A:: every call is "not ready".
    EXPECT_EQ(GetFileAttributesA("A:\\X.TXT"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
    EXPECT_EQ(Open("A:\\X.TXT", GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
    WIN32_FIND_DATAA d;
    EXPECT_EQ(FindFirstFileA("A:\\*.*", &d), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
    DWORD serial = 0;
    EXPECT_FALSE(GetVolumeInformationA("A:\\", nullptr, 0, &serial, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
    // Inserting it makes the drive work.
    m.session().machine().config().drives[0].media_present = true;
    EXPECT_TRUE(Write("A:\\X.TXT", "disk"));

    // CD-ROM: readable, never writable.
    EXPECT_EQ(Read("D:\\SETUP.EXE"), "mz");
    EXPECT_FALSE(Write("D:\\NEW.TXT", "x"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(DeleteFileA("D:\\SETUP.EXE"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Write-protected diskette.
    EXPECT_FALSE(CreateDirectoryA("B:\\DIR", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_WRITE_PROTECT);

    char label[32], fs[16];
    DWORD max_len = 0, flags = 0;
    ASSERT_TRUE(GetVolumeInformationA("D:\\", label, sizeof label, &serial, &max_len, &flags, fs, sizeof fs));
    EXPECT_STREQ(label, "CDROM");
    EXPECT_EQ(serial, 0x12345678u);
    EXPECT_STREQ(fs, "CDFS");
    ASSERT_TRUE(GetVolumeInformationA("C:\\", label, sizeof label, &serial, &max_len, &flags, fs, sizeof fs));
    EXPECT_STREQ(label, "BRIMLAB");
    EXPECT_EQ(serial, 0x2F4E1D07u);
    EXPECT_EQ(max_len, 255u);
    EXPECT_STREQ(fs, "FAT");
    EXPECT_FALSE(GetVolumeInformationA("C:", label, sizeof label, &serial, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
    EXPECT_FALSE(GetVolumeInformationA("Q:\\", label, sizeof label, &serial, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DRIVE);
    DWORD spc, bps, free_clusters, total;
    ASSERT_TRUE(GetDiskFreeSpaceA("A:\\", &spc, &bps, &free_clusters, &total));
    EXPECT_EQ(spc * bps, 512u);
    EXPECT_EQ(total, 2847u);
    EXPECT_EQ(free_clusters, 2846u); // one sector holds X.TXT
    char drives[64];
    EXPECT_EQ(GetLogicalDriveStringsA(sizeof drives, drives), 24u);
    EXPECT_STREQ(drives + 20, "Z:\\");
}

TEST(FsFiles, WindowsFoldersAndTemporaryNames) {
    bvtest::TestMachine m;
    char buf[MAX_PATH];
    EXPECT_EQ(GetWindowsDirectoryA(buf, sizeof buf), 10u);
    EXPECT_STREQ(buf, "C:\\WINDOWS");
    EXPECT_EQ(GetSystemDirectoryA(buf, 5), 18u); // too small: the size needed
    EXPECT_EQ(GetSystemDirectoryA(buf, sizeof buf), 17u);
    EXPECT_STREQ(buf, "C:\\WINDOWS\\SYSTEM");
    ASSERT_EQ(GetTempPathA(sizeof buf, buf), 16u);
    EXPECT_STREQ(buf, "C:\\WINDOWS\\TEMP\\");
    EXPECT_EQ(GetFileAttributesA(buf), FILE_ATTRIBUTE_DIRECTORY);
    char name1[MAX_PATH], name2[MAX_PATH];
    UINT n1 = GetTempFileNameA(buf, "BVTMP", 0, name1);
    UINT n2 = GetTempFileNameA(buf, "BVTMP", 0, name2);
    ASSERT_NE(n1, 0u);
    ASSERT_NE(n2, 0u);
    EXPECT_NE(std::string(name1), std::string(name2));
    EXPECT_EQ(std::string(name1).substr(0, 19), "C:\\WINDOWS\\TEMP\\BVT");
    EXPECT_EQ(GetFileAttributesA(name1), FILE_ATTRIBUTE_ARCHIVE); // created
    EXPECT_EQ(GetTempFileNameA("C:\\", "X", 0x1234, name1), 0x1234u);
    EXPECT_STREQ(name1, "C:\\X1234.TMP");
    EXPECT_EQ(GetFileAttributesA(name1), INVALID_FILE_ATTRIBUTES); // only formed
    EXPECT_EQ(GetTempFileNameA("C:\\NOWHERE", "X", 0, name1), 0u);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(FsFiles, TextFilesReadAndWriteLinesAsTheRuntimeDoes) {
    bvtest::TestMachine m;
    {
        auto f = TextFile::Open("C:\\LIST.LFL", "w");
        ASSERT_TRUE(f);
        EXPECT_TRUE(f->Puts("[AllowedPrograms]\n"));
        EXPECT_TRUE(f->Puts("C:\\WINDOWS\\NOTEPAD.EXE\n"));
        EXPECT_TRUE(f->Close());
    }
    EXPECT_EQ(m.ReadHostFile('C', "LIST.LFL"), "[AllowedPrograms]\r\nC:\\WINDOWS\\NOTEPAD.EXE\r\n");
    {
        auto f = TextFile::Open("C:\\LIST.LFL", "a");
        ASSERT_TRUE(f);
        f->Puts("last");
    }
    m.WriteHostFile('C', "MIXED.TXT", "one\r\ntwo\rthree\nfour\x1aignored");
    auto f = TextFile::Open("C:\\MIXED.TXT", "r");
    ASSERT_TRUE(f);
    char line[8];
    std::vector<std::string> lines;
    while (f->Gets(line, sizeof line))
        lines.emplace_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"one\n", "two\rthr", "ee\n", "four"}));
    EXPECT_TRUE(f->Eof());
    auto b = TextFile::Open("C:\\LIST.LFL", "rb");
    ASSERT_TRUE(b);
    char all[64] = {};
    EXPECT_EQ(b->Read(all, sizeof all), 47u);
    EXPECT_EQ(std::string(all).substr(38), "EXE\r\nlast");
    EXPECT_FALSE(TextFile::Open("C:\\NONE.TXT", "r"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(TextFile::Open("C:\\LIST.LFL", "q"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(FsFiles, HostSetUpWithoutAProcessWorksFromTheRoots) {
    bvtest::TempDir dir;
    std::string error;
    auto machine = sim::Machine::Create(dir.path(), sim::Machine::DefaultConfig(), false, &error);
    ASSERT_TRUE(machine) << error;
    sim::Session session(std::move(*machine));
    ASSERT_TRUE(CreateDirectoryA("C:\\BV95", nullptr));
    ASSERT_TRUE(Write("C:\\BV95\\BV.DB", "db"));
    EXPECT_EQ(Read("BV95\\BV.DB"), "db"); // relative to C:\ here
    EXPECT_EQ(session.transcript().Text(), "dir.create: C:\\BV95\nfile.create: C:\\BV95\\BV.DB\n");
}
