// The fault switch of the file layer: the Nth counted file call fails with the chosen error and does
// nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/test_machine.h"
#include "w95/sim/fs_faults.h"
#include "w95/windows.h"

using namespace w95;

namespace {
HANDLE OpenForWrite(const char* path, DWORD disposition) {
    return CreateFileA(path, GENERIC_WRITE, 0, nullptr, disposition, 0, nullptr);
}

bool WriteWhole(const char* path, const std::string& bytes) {
    HANDLE h = OpenForWrite(path, CREATE_ALWAYS);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD n = 0;
    const bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) &&
                    n == bytes.size() && FlushFileBuffers(h);
    CloseHandle(h);
    return ok;
}

// A small replace-by-rename writer (new file beside the old, old aside, new in), cleaning up after itself
// when any of its calls fails, for the loop over every failure point.
bool ReplaceContents(const char* path, const std::string& bytes) {
    const std::string tmp = std::string(path) + ".NEW", old = std::string(path) + ".OLD";
    if (!WriteWhole(tmp.c_str(), bytes)) {
        DeleteFileA(tmp.c_str());
        return false;
    }
    if (!MoveFileA(path, old.c_str())) {
        DeleteFileA(tmp.c_str());
        return false;
    }
    if (!MoveFileA(tmp.c_str(), path)) {
        MoveFileA(old.c_str(), path);
        DeleteFileA(tmp.c_str());
        return false;
    }
    return DeleteFileA(old.c_str()) != FALSE;
}
} // namespace

// Each kind of call, struck as the first counted call: the failure value, the chosen error, and nothing
// changed on disk.
TEST(FsFault, StruckCallFailsWithTheChosenErrorAndChangesNothing) {
    struct Case {
        const char* name;
        sim::FileCall call;
        bool (*act)(); // true when the call succeeded
    };
    static const Case cases[] = {
        {"CreateFileA", sim::kFaultCreateFile,
         [] {
             HANDLE h = OpenForWrite("C:\\NEW.TXT", CREATE_NEW);
             if (h == INVALID_HANDLE_VALUE) return false;
             CloseHandle(h);
             return true;
         }},
        {"WriteFile", sim::kFaultWriteFile,
         [] {
             HANDLE h = OpenForWrite("C:\\OLD.TXT", OPEN_EXISTING);
             DWORD n = 99;
             BOOL ok = WriteFile(h, "XY", 2, &n, nullptr);
             EXPECT_EQ(n, ok ? 2u : 0u);
             CloseHandle(h);
             return ok != FALSE;
         }},
        {"FlushFileBuffers", sim::kFaultFlushFileBuffers,
         [] {
             HANDLE h = OpenForWrite("C:\\OLD.TXT", OPEN_EXISTING);
             BOOL ok = FlushFileBuffers(h);
             CloseHandle(h);
             return ok != FALSE;
         }},
        {"MoveFileA", sim::kFaultMoveFile, [] { return MoveFileA("C:\\OLD.TXT", "C:\\MOVED.TXT") != FALSE; }},
        {"DeleteFileA", sim::kFaultDeleteFile, [] { return DeleteFileA("C:\\OLD.TXT") != FALSE; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bvtest::TestMachine m;
        m.WriteHostFile('C', "OLD.TXT", "old");
        {
            sim::ScopedFileFault fault(m.session(), {.nth = 1, .error = ERROR_DISK_FULL, .calls = c.call});
            SetLastError(0);
            EXPECT_FALSE(c.act());
            EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
            EXPECT_EQ(fault.counts().struck, 1u);
        }
        EXPECT_EQ(m.ReadHostFile('C', "OLD.TXT"), "old");
        EXPECT_FALSE(std::filesystem::exists(m.drive('C') / "NEW.TXT"));
        EXPECT_FALSE(std::filesystem::exists(m.drive('C') / "MOVED.TXT"));
        // Disarmed: the same call goes through.
        EXPECT_TRUE(c.act());
    }
}

TEST(FsFault, CountsOnlyTheSelectedCallsAndStrikesOnlyTheNth) {
    bvtest::TestMachine m;
    sim::ScopedFileFault fault(m.session(),
                               {.nth = 3, .error = ERROR_WRITE_FAULT, .calls = sim::kFaultWriteFile});
    HANDLE h = OpenForWrite("C:\\F.TXT", CREATE_ALWAYS); // not counted
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    EXPECT_TRUE(WriteFile(h, "a", 1, &n, nullptr));
    EXPECT_TRUE(FlushFileBuffers(h)); // not counted
    EXPECT_TRUE(WriteFile(h, "b", 1, &n, nullptr));
    EXPECT_FALSE(WriteFile(h, "c", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_WRITE_FAULT);
    EXPECT_TRUE(WriteFile(h, "d", 1, &n, nullptr)); // one-shot
    CloseHandle(h);
    EXPECT_EQ(m.ReadHostFile('C', "F.TXT"), "abd");
    EXPECT_EQ(fault.counts().counted, 4u);
    EXPECT_EQ(fault.counts().struck, 1u);
}

TEST(FsFault, PersistentFaultStrikesEveryCallFromTheNthOn) {
    bvtest::TestMachine m;
    m.WriteHostFile('C', "A.TXT", "a");
    m.WriteHostFile('C', "B.TXT", "b");
    sim::ScopedFileFault fault(m.session(), {.nth = 2, .error = ERROR_ACCESS_DENIED, .persistent = true});
    EXPECT_TRUE(DeleteFileA("C:\\A.TXT"));
    EXPECT_FALSE(DeleteFileA("C:\\B.TXT"));
    EXPECT_FALSE(MoveFileA("C:\\B.TXT", "C:\\C.TXT"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(fault.counts().struck, 2u);
    EXPECT_EQ(m.ReadHostFile('C', "B.TXT"), "b");
}

TEST(FsFault, DevicesAreNotCounted) {
    bvtest::TestMachine m;
    sim::ScopedFileFault fault(m.session(), {.nth = 1});
    EXPECT_EQ(CreateFileA("\\\\.\\NOSUCH", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(fault.counts().counted, 0u);
}

// The loop the database writers' tests run: every failure point of a replace, until it runs to its end.
TEST(FsFault, LoopOverEveryFailurePointOfAReplace) {
    bvtest::TestMachine m;
    unsigned n = 1;
    for (;; ++n) {
        m.WriteHostFile('C', "DATA.TXT", "old contents");
        std::filesystem::remove(m.drive('C') / "DATA.TXT.OLD");
        sim::ScopedFileFault fault(m.session(), {.nth = n, .error = ERROR_DISK_FULL});
        const bool ok = ReplaceContents("C:\\DATA.TXT", "new contents");
        if (!fault.struck()) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(m.ReadHostFile('C', "DATA.TXT"), "new contents");
            break;
        }
        SCOPED_TRACE("failing call " + std::to_string(n));
        EXPECT_FALSE(ok);
        EXPECT_FALSE(std::filesystem::exists(m.drive('C') / "DATA.TXT.NEW"));
        // Only the removal of the old copy, the last step, can fail after the new contents are in.
        const bool last_step = std::filesystem::exists(m.drive('C') / "DATA.TXT.OLD");
        EXPECT_EQ(m.ReadHostFile('C', "DATA.TXT"), last_step ? "new contents" : "old contents");
        ASSERT_LT(n, 50u);
    }
    // CreateFileA, WriteFile, FlushFileBuffers, two MoveFileA and DeleteFileA: six failure points.
    EXPECT_EQ(n, 7u);
}
