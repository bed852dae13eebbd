// LockFile and UnlockFile: ranges held by a handle, refused to every other handle of the machine, also
// in another host process; the bounded wait.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "tests/support/test_machine.h"
#include "tests/w95/second_program.h"
#include "w95/windows.h"

using namespace w95;

namespace {
HANDLE OpenShared(const char* path, DWORD access) {
    return CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
}

// A program run by another host process on the same machine directory. It locks bytes 0-9 of
// C:\SHARED.DAT and answers 'L' (or 'F'); told 'u' it unlocks and answers 'U'; told 'q' it ends.
class OtherHostProcess {
public:
    explicit OtherHostProcess(const std::filesystem::path& dir) {
        if (::pipe(to_) != 0 || ::pipe(from_) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(to_[1]);
            ::close(from_[0]);
            try {
                Run(dir);
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        ::close(to_[0]);
        ::close(from_[1]);
    }
    ~OtherHostProcess() {
        Tell('q');
        ::close(to_[1]);
        ::close(from_[0]);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    void Tell(char c) { (void)!::write(to_[1], &c, 1); }
    char Answer() {
        char c = '?';
        return ::read(from_[0], &c, 1) == 1 ? c : '?';
    }

private:
    void Run(const std::filesystem::path& dir) {
        auto answer = [&](char c) { (void)!::write(from_[1], &c, 1); };
        bvtest::SecondProgram program(dir);
        HANDLE h = OpenShared("C:\\SHARED.DAT", GENERIC_READ | GENERIC_WRITE);
        answer(LockFile(h, 0, 0, 10, 0) ? 'L' : 'F');
        for (char c; ::read(to_[0], &c, 1) == 1 && c != 'q';)
            if (c == 'u') answer(UnlockFile(h, 0, 0, 10, 0) ? 'U' : 'F');
        CloseHandle(h);
    }
    int to_[2], from_[2];
    pid_t pid_ = -1;
};
} // namespace

TEST(FsLock, RangesAreHeldPerHandle) {
    bvtest::TestMachine m;
    HANDLE writer = OpenShared("C:\\SHARED.DAT", GENERIC_READ | GENERIC_WRITE);
    HANDLE reader = OpenShared("C:\\SHARED.DAT", GENERIC_READ);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    struct Step {
        const char* what;
        bool unlock;
        HANDLE h;
        DWORD offset, length;
        DWORD error; // 0: succeeds
    };
    const Step steps[] = {
        {"lock 0-9", false, writer, 0, 10, 0},
        {"another handle, overlapping", false, reader, 5, 10, ERROR_LOCK_VIOLATION},
        {"another handle, next to it (a read-only handle may lock)", false, reader, 10, 10, 0},
        {"the same handle again, inside its own range", false, writer, 2, 1, ERROR_LOCK_VIOLATION},
        {"unlock a part of a range", true, writer, 0, 5, ERROR_NOT_LOCKED},
        {"unlock a range of another handle", true, writer, 10, 10, ERROR_NOT_LOCKED},
        {"unlock 0-9", true, writer, 0, 10, 0},
        {"unlock 0-9 again", true, writer, 0, 10, ERROR_NOT_LOCKED},
        {"now free for the other handle", false, reader, 0, 10, 0},
        {"beyond the end of the file", false, writer, 0x40000000, 4, 0},
        {"an empty range", false, writer, 100, 0, ERROR_INVALID_PARAMETER},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        SetLastError(12345);
        BOOL ok =
            s.unlock ? UnlockFile(s.h, s.offset, 0, s.length, 0) : LockFile(s.h, s.offset, 0, s.length, 0);
        EXPECT_EQ(ok, s.error == 0 ? TRUE : FALSE);
        if (s.error) {
            EXPECT_EQ(GetLastError(), s.error);
        }
    }
    // Closing a handle releases what it holds.
    EXPECT_FALSE(LockFile(writer, 0, 0, 20, 0));
    CloseHandle(reader);
    EXPECT_TRUE(LockFile(writer, 0, 0, 20, 0));
    // The whole range of offsets.
    EXPECT_FALSE(LockFile(writer, 0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu));
    EXPECT_TRUE(UnlockFile(writer, 0, 0, 20, 0));
    EXPECT_TRUE(UnlockFile(writer, 0x40000000, 0, 4, 0));
    EXPECT_TRUE(LockFile(writer, 0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu));
    CloseHandle(writer);
    EXPECT_FALSE(LockFile(writer, 0, 0, 1, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(FsLock, AnotherHostProcessIsExcluded) {
    bvtest::TestMachine m;
    OtherHostProcess other(m.dir());
    ASSERT_EQ(other.Answer(), 'L');
    HANDLE h = OpenShared("C:\\SHARED.DAT", GENERIC_READ | GENERIC_WRITE);
    EXPECT_FALSE(LockFile(h, 9, 0, 1, 0));
    EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
    EXPECT_FALSE(LockFileWithin(h, 0, 0, 10, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
    EXPECT_TRUE(LockFile(h, 10, 0, 10, 0)); // the bytes after it are free
    other.Tell('u');
    ASSERT_EQ(other.Answer(), 'U');
    EXPECT_TRUE(LockFile(h, 0, 0, 10, 0));
    CloseHandle(h);
}

// The other program lets go while this one waits (or just before): the wait gets the range. The bound is
// only reached when the test fails.
TEST(FsLock, WaitGetsTheRangeWhenAnotherHostProcessLetsGo) {
    bvtest::TestMachine m;
    OtherHostProcess other(m.dir());
    ASSERT_EQ(other.Answer(), 'L');
    HANDLE h = OpenShared("C:\\SHARED.DAT", GENERIC_READ | GENERIC_WRITE);
    other.Tell('u');
    EXPECT_TRUE(LockFileWithin(h, 0, 0, 10, 0, 60000));
    EXPECT_EQ(other.Answer(), 'U');
    CloseHandle(h);
}

// A thread of the same session holds the range: the wait lets it run, in virtual time.
TEST(FsLock, WaitLetsAThreadOfTheSessionLetGo) {
    bvtest::TestMachine m;
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, "LetGo");
    CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            HANDLE h = OpenShared("C:\\SHARED.DAT", GENERIC_READ | GENERIC_WRITE);
            if (!LockFile(h, 0, 0, 10, 0)) return 1;
            WaitForSingleObject(OpenEventA(SYNCHRONIZE, FALSE, "LetGo"), INFINITE);
            CloseHandle(h);
            return 0;
        },
        nullptr, 0, nullptr);
    Sleep(1);
    HANDLE h = OpenShared("C:\\SHARED.DAT", GENERIC_READ | GENERIC_WRITE);
    EXPECT_FALSE(LockFile(h, 0, 0, 10, 0));
    SetEvent(go);
    EXPECT_TRUE(LockFileWithin(h, 0, 0, 10, 0, 60000));
    CloseHandle(h);
}
