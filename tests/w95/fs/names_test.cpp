// 8.3 aliases, long-name look-up and wildcard matching.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/test_machine.h"
#include "tests/w95/second_program.h"
#include "w95/fs/fs_internal.h"
#include "w95/windows.h"

using namespace w95;

namespace {
bool Touch(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

std::string ShortOf(const std::string& path) {
    char buf[MAX_PATH];
    DWORD n = GetShortPathNameA(path.c_str(), buf, sizeof buf);
    return n ? std::string(buf, n) : "error " + std::to_string(GetLastError());
}

std::string LongOf(const std::string& path) {
    char buf[MAX_PATH];
    DWORD n = GetLongPathNameA(path.c_str(), buf, sizeof buf);
    return n ? std::string(buf, n) : "error " + std::to_string(GetLastError());
}

// Every name FindFirstFileA/FindNextFileA report for `pattern`, with the alias after a "|" when there is one.
std::vector<std::string> Find(const std::string& pattern) {
    std::vector<std::string> out;
    WIN32_FIND_DATAA d;
    HANDLE h = FindFirstFileA(pattern.c_str(), &d);
    if (h == INVALID_HANDLE_VALUE) return {"error " + std::to_string(GetLastError())};
    do {
        out.push_back(std::string(d.cFileName) +
                      (d.cAlternateFileName[0] ? "|" + std::string(d.cAlternateFileName) : ""));
    } while (FindNextFileA(h, &d));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(h));
    return out;
}

// The program as a second program on the same machine directory sees.
} // namespace

TEST(FsNames, WildcardsMatchAsWindowsDoes) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*", "ANYTHING.TXT", true},
        {"*.*", "NODOT", true},
        {"*.*", "A.B.C", true},
        {"*.TXT", "report.txt", true},
        {"*.TXT", "REPORT.TXTX", false},
        {"*.TXT", "A.TXT.BAK", false},
        {"*.TXT", "A.B.TXT", true},
        {"*.", "NODOT", true},
        {"*.", "HAS.EXT", false},
        {"A?.TXT", "AB.TXT", true},
        {"A?.TXT", "A.TXT", true}, // "?" may match nothing before a dot
        {"A?.TXT", "ABC.TXT", false},
        {"???", "AB", true}, // ... or at the end of the name
        {"???", "ABCD", false},
        {"B*.D?", "BV.DB", true},
        {"BV*", "bvcurr.db", true},
        {"*A*B*C*", "xxaxxbxxcxx", true},
        {"*A*B*C*", "xxaxxcxxbxx", false},
        {"NAME.TXT", "name.txt", true},
        {"NAME.TXT", "name.txtx", false},
        {"*.*", ".", true},
        {"*.TXT", ".", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fsi::MatchPattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
    // Many stars against a long name stay quick.
    EXPECT_FALSE(fsi::MatchPattern("*a*a*a*a*a*a*a*a*a*a*a*a*b", std::string(250, 'a')));
}

TEST(FsNames, ShortNamesAreFormedAsWindows95Forms) {
    struct Case {
        const char* long_name;
        std::vector<std::string> taken;
        const char* alias;
    } cases[] = {
        {"readme.txt", {}, "README.TXT"},
        {"Long File Name.txt", {}, "LONGFI~1.TXT"},
        {"Long File Name.txt", {"LONGFI~1.TXT"}, "LONGFI~2.TXT"},
        {"Long File Name.html", {}, "LONGFI~1.HTM"},
        {"a.b.c.d", {}, "ABC~1.D"},
        {"my+file=1.txt", {}, "MY_FIL~1.TXT"},
        {".profile", {}, "PROFIL~1"},
        {"x y", {}, "XY~1"},
        {"abcdefghij",
         {"ABCDEF~1", "ABCDEF~2", "ABCDEF~3", "ABCDEF~4", "ABCDEF~5", "ABCDEF~6", "ABCDEF~7", "ABCDEF~8",
          "ABCDEF~9"},
         "ABCDE~10"},
    };
    for (const auto& c : cases) {
        std::set<std::string> taken(c.taken.begin(), c.taken.end());
        EXPECT_EQ(fsi::MakeShortName(c.long_name, [&](const std::string& s) { return taken.count(s) > 0; }),
                  c.alias)
            << c.long_name;
    }
}

TEST(FsNames, AliasesAreUniqueStableAndFindTheLongName) {
    bvtest::TestMachine m;
    ASSERT_TRUE(CreateDirectoryA("C:\\Program Files", nullptr));
    ASSERT_TRUE(Touch("C:\\Program Files\\Long File Name.txt"));
    ASSERT_TRUE(Touch("C:\\Program Files\\Long File Nose.txt"));
    ASSERT_TRUE(Touch("C:\\Program Files\\short.txt"));
    EXPECT_EQ(ShortOf("C:\\Program Files\\Long File Name.txt"), "C:\\PROGRA~1\\LONGFI~1.TXT");
    EXPECT_EQ(ShortOf("c:\\program files\\long file nose.txt"), "c:\\PROGRA~1\\LONGFI~2.TXT");
    EXPECT_EQ(ShortOf("C:\\Program Files\\short.txt"), "C:\\PROGRA~1\\SHORT.TXT");
    EXPECT_EQ(LongOf("C:\\PROGRA~1\\LONGFI~2.TXT"), "C:\\Program Files\\Long File Nose.txt");
    EXPECT_EQ(LongOf("C:\\progra~1\\SHORT.TXT"), "C:\\Program Files\\short.txt");
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\PROGRA~1"));
    EXPECT_EQ(ShortOf("Long File Nose.txt"), "C:\\PROGRA~1\\LONGFI~2.TXT");
    EXPECT_EQ(LongOf("LONGFI~2.TXT"), "C:\\Program Files\\Long File Nose.txt");
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
    EXPECT_EQ(LongOf("C:\\PROGRA~1\\LONGFI~3.TXT"), "error 2");
    EXPECT_EQ(LongOf("C:\\PROGRA~2\\LONGFI~1.TXT"), "error 3");
    // Opening by the short name reaches the long file.
    HANDLE h =
        CreateFileA("C:\\PROGRA~1\\LONGFI~1.TXT", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n;
    WriteFile(h, "abc", 3, &n, nullptr);
    CloseHandle(h);
    EXPECT_EQ(m.ReadHostFile('C', "Program Files/Long File Name.txt"), "abc");
    // An alias in use cannot be created as a file of its own.
    EXPECT_FALSE(Touch("C:\\Program Files\\LONGFI~1.TXT"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);

    // Deleting the first long file frees nothing the second relies on: its alias stays.
    ASSERT_TRUE(DeleteFileA("C:\\PROGRA~1\\LONGFI~1.TXT"));
    EXPECT_EQ(ShortOf("C:\\Program Files\\Long File Nose.txt"), "C:\\PROGRA~1\\LONGFI~2.TXT");
    // Another program sees the same aliases.
    {
        bvtest::SecondProgram other(m.dir());
        EXPECT_EQ(ShortOf("C:\\Program Files\\Long File Nose.txt"), "C:\\PROGRA~1\\LONGFI~2.TXT");
        ASSERT_TRUE(Touch("C:\\Program Files\\Long File Nail.txt"));
    }
    EXPECT_EQ(ShortOf("C:\\Program Files\\Long File Nail.txt"), "C:\\PROGRA~1\\LONGFI~1.TXT");
}

TEST(FsNames, FilesWrittenOnTheHostGetAliasesWhenFirstSeen) {
    bvtest::TestMachine m;
    m.WriteHostFile('C', "DATA/Zebra Crossing.doc", "z");
    m.WriteHostFile('C', "DATA/Apple Tree.doc", "a");
    m.WriteHostFile('C', "DATA/notes.txt", "n");
    EXPECT_EQ(Find("C:\\DATA\\*"),
              (std::vector<std::string>{".", "..", "Apple Tree.doc|APPLET~1.DOC", "notes.txt|NOTES.TXT",
                                        "Zebra Crossing.doc|ZEBRAC~1.DOC"}));
    EXPECT_EQ(Find("C:\\DATA\\Z*"), (std::vector<std::string>{"Zebra Crossing.doc|ZEBRAC~1.DOC"}));
}

TEST(FsNames, FindMatchesLongAndShortNames) {
    bvtest::TestMachine m;
    ASSERT_TRUE(CreateDirectoryA("C:\\D", nullptr));
    for (const char* f : {"C:\\D\\report.txtx", "C:\\D\\A.TXT", "C:\\D\\NOEXT", "C:\\D\\Sub Folder"})
        ASSERT_TRUE(std::string(f).find("Sub") != std::string::npos ? CreateDirectoryA(f, nullptr) : Touch(f))
            << f;
    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    } cases[] = {
        {"C:\\D\\*.TXT", {"A.TXT", "report.txtx|REPORT~1.TXT"}}, // the short name matches
        {"C:\\D\\*.", {".", "..", "NOEXT", "Sub Folder|SUBFOL~1"}},
        {"C:\\D\\A.TXT", {"A.TXT"}},
        {"C:\\D\\SUBFOL~1", {"Sub Folder|SUBFOL~1"}},
        {"C:\\D\\*.DOC", {"error 2"}},
        {"C:\\NOPE\\*.*", {"error 3"}},
        {"C:\\D\\", {"error 2"}},
        {"C:\\*", {"D", "WINDOWS"}}, // no "." or ".." in a root
    };
    for (const auto& c : cases)
        EXPECT_EQ(Find(c.pattern), c.names) << c.pattern;
    WIN32_FIND_DATAA d;
    HANDLE h = FindFirstFileA("C:\\D\\Sub Folder", &d);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(d.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(CloseHandle(nullptr));
    EXPECT_TRUE(FindClose(h));
    EXPECT_FALSE(FindNextFileA(h, &d));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}
