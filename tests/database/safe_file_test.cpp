// The safe-file module: whole-file reads and replacements that keep attributes, refuse what they must, and
// never take or leave a name beside the file.
#include "database/safe_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_machine.h"

using namespace w95;

namespace {

std::vector<std::string> Names(const bvtest::TestMachine& m) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(m.drive('C') / "DATA"))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ReadWholeFile, ContentsOrTheReason) {
    bvtest::TestMachine m;
    m.WriteHostFile('C', "DATA/F.TXT", std::string("a\0b", 3));
    m.WriteHostFile('C', "DATA/SUB/X", "");
    struct Case {
        const char* path;
        DWORD max_size;
        DWORD expected;
        std::string bytes;
    };
    const Case cases[] = {
        {"C:\\DATA\\F.TXT", bv::kNoSizeLimit, ERROR_SUCCESS, std::string("a\0b", 3)},
        {"C:\\data\\f.txt", 3, ERROR_SUCCESS, std::string("a\0b", 3)},
        {"C:\\DATA\\F.TXT", 2, ERROR_INVALID_DATA, ""},
        {"C:\\DATA\\MISSING.TXT", bv::kNoSizeLimit, ERROR_FILE_NOT_FOUND, ""},
        {"C:\\NOWHERE\\F.TXT", bv::kNoSizeLimit, ERROR_PATH_NOT_FOUND, ""},
        {"C:\\DATA\\SUB", bv::kNoSizeLimit, ERROR_ACCESS_DENIED, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string bytes = "stale";
        EXPECT_EQ(bv::ReadWholeFile(c.path, bytes, c.max_size), c.expected);
        EXPECT_EQ(bytes, c.bytes);
    }
}

TEST(ReplaceFileContents, NewFileMissingFileAndAttributesKept) {
    bvtest::TestMachine m;
    m.WriteHostFile('C', "DATA/KEEP", "");
    EXPECT_EQ(bv::ReplaceFileContents("C:\\DATA\\NEW.TXT", "fresh"), ERROR_SUCCESS);
    EXPECT_EQ(m.ReadHostFile('C', "DATA/NEW.TXT"), "fresh");

    const DWORD hidden_system = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    ASSERT_TRUE(SetFileAttributesA("C:\\DATA\\NEW.TXT", hidden_system));
    EXPECT_EQ(bv::ReplaceFileContents("C:\\DATA\\NEW.TXT", "second"), ERROR_SUCCESS);
    EXPECT_EQ(m.ReadHostFile('C', "DATA/NEW.TXT"), "second");
    EXPECT_EQ(GetFileAttributesA("C:\\DATA\\NEW.TXT") & hidden_system, hidden_system);

    // Read-only: refused by default, replaced (and still read-only) when the caller says so.
    ASSERT_TRUE(SetFileAttributesA("C:\\DATA\\NEW.TXT", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(bv::ReplaceFileContents("C:\\DATA\\NEW.TXT", "third"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(m.ReadHostFile('C', "DATA/NEW.TXT"), "second");
    EXPECT_EQ(bv::ReplaceFileContents("C:\\DATA\\NEW.TXT", "third", bv::ReadOnlyFile::Replace),
              ERROR_SUCCESS);
    EXPECT_EQ(m.ReadHostFile('C', "DATA/NEW.TXT"), "third");
    EXPECT_EQ(GetFileAttributesA("C:\\DATA\\NEW.TXT") & FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY);
    // The folder's lock file is made once, hidden, and stays.
    EXPECT_EQ(Names(m), (std::vector<std::string>{"KEEP", "NEW.TXT", bv::kReplaceLockFileName}));
    EXPECT_NE(GetFileAttributesA("C:\\DATA\\~BV.LCK") & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST(ReplaceFileContents, Refusals) {
    bvtest::TestMachine m;
    m.WriteHostFile('C', "DATA/SUB/X", "x");
    EXPECT_EQ(bv::ReplaceFileContents("C:\\DATA\\SUB", "x"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(bv::ReplaceFileContents("C:\\NOWHERE\\F.TXT", "x"), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(bv::ReplaceFileContents("", "x"), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(Names(m), std::vector<std::string>{"SUB"});
    EXPECT_FALSE(std::filesystem::exists(m.drive('C') / "NOWHERE"));
}

TEST(ScopedFile, ClosesWhenItGoesAndReportsClosing) {
    bvtest::TestMachine m;
    m.WriteHostFile('C', "DATA/F.TXT", "x");
    {
        bv::ScopedFile f(CreateFileA("C:\\DATA\\F.TXT", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(f.valid());
        // Opened without sharing: a second open is refused while it lives.
        EXPECT_EQ(CreateFileA("C:\\DATA\\F.TXT", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
                  INVALID_HANDLE_VALUE);
        bv::ScopedFile moved = std::move(f);
        EXPECT_FALSE(f.valid());
        EXPECT_TRUE(moved.valid());
    }
    bv::ScopedFile again(CreateFileA("C:\\DATA\\F.TXT", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_TRUE(again.valid());
    EXPECT_TRUE(again.Close());
    EXPECT_FALSE(again.valid());
    EXPECT_TRUE(again.Close()); // nothing left to close
}

} // namespace
