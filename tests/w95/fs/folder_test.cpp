// Folders: what another host process does to them is seen (new files, its lock on a folder while aliases
// are made), and a miss in an unchanged folder is answered from the folder's index.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/test_machine.h"
#include "w95/sim/fs_waits.h"
#include "w95/windows.h"

using namespace w95;

namespace {
// Sets a host folder's times an hour back, as for a folder nobody changed for a while.
void AgeFolder(const std::filesystem::path& dir) {
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 3600;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.c_str(), times, 0), 0);
}
} // namespace

// A file another host program creates in a folder where a name was just missed is found, by any case, in
// a folder changed a moment ago as in one unchanged for an hour.
TEST(FsFolder, FileCreatedByAnotherProgramInAnIndexedFolderIsFound) {
    for (bool aged : {false, true}) {
        SCOPED_TRACE(aged ? "folder unchanged for an hour" : "folder just changed");
        bvtest::TestMachine m;
        m.WriteHostFile('C', "DOCS/Report.txt", "r");
        if (aged) AgeFolder(m.drive('C') / "DOCS");
        EXPECT_EQ(GetFileAttributesA("C:\\DOCS\\NOTES.TXT"), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
        EXPECT_NE(GetFileAttributesA("C:\\DOCS\\REPORT.TXT"), INVALID_FILE_ATTRIBUTES);
        m.WriteHostFile('C', "DOCS/notes.txt", "n"); // another program, straight on the host
        EXPECT_NE(GetFileAttributesA("C:\\DOCS\\NOTES.TXT"), INVALID_FILE_ATTRIBUTES);
        std::filesystem::remove(m.drive('C') / "DOCS" / "notes.txt");
        EXPECT_EQ(GetFileAttributesA("C:\\DOCS\\Notes.Txt"), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    }
}

// Another host process holds the folder's lock: the calls that must make an alias there fail after the
// bounded wait with ERROR_LOCK_VIOLATION; calls that need none go on; all work again once it lets go.
TEST(FsFolder, AliasWaitForAFolderLockedByAnotherProgramIsBounded) {
    bvtest::TestMachine m;
    sim::SetFolderLockWait(m.session(), 0);
    m.WriteHostFile('C', "DIR/Long File Name.txt", "x"); // no alias yet
    const auto dir = m.drive('C') / "DIR";
    int other = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);

    char buf[MAX_PATH];
    EXPECT_EQ(GetShortPathNameA("C:\\DIR\\Long File Name.txt", buf, sizeof buf), 0u);
    EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
    WIN32_FIND_DATAA fd;
    EXPECT_EQ(FindFirstFileA("C:\\DIR\\*.*", &fd), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
    EXPECT_EQ(GetFileAttributesA("C:\\DIR\\LONGFI~1.TXT"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
    // Needing no alias: found by its name, and a new file is made (its alias comes later).
    EXPECT_NE(GetFileAttributesA("C:\\DIR\\LONG FILE NAME.TXT"), INVALID_FILE_ATTRIBUTES);
    HANDLE h =
        CreateFileA("C:\\DIR\\Another Long Name.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);

    ::close(other);
    ASSERT_EQ(GetShortPathNameA("C:\\DIR\\Long File Name.txt", buf, sizeof buf), 19u);
    EXPECT_STREQ(buf, "C:\\DIR\\LONGFI~1.TXT");
    ASSERT_EQ(GetShortPathNameA("C:\\DIR\\Another Long Name.txt", buf, sizeof buf), 19u);
    EXPECT_STREQ(buf, "C:\\DIR\\ANOTHE~1.TXT");
    EXPECT_NE(GetFileAttributesA("C:\\DIR\\LONGFI~1.TXT"), INVALID_FILE_ATTRIBUTES);
}
