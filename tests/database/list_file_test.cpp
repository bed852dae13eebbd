// List files on a machine: reading sections, write and remove round trips, failures that leave the list
// file exactly as it was, loading a group's lists and the resource lists.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "database/database.h"
#include "database/list_file.h"
#include "database/safe_file.h"
#include "tests/support/test_machine.h"
#include "w95/windows.h"

namespace {

using Lines = std::vector<std::string>;

constexpr char kPath[] = "C:\\BV95\\LOCAL\\00000001.LFL";
constexpr char kHost[] = "BV95/LOCAL/00000001.LFL";

bv::OwnedStringList ListOf(const Lines& entries) {
    bv::OwnedStringList l;
    for (const auto& e : entries)
        bv::StringListAppend(l, e);
    return l;
}

// The names in the list file's folder, to see that no temporary file is left behind.
std::vector<std::string> FolderNames(const bvtest::TestMachine& m) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(m.drive('C') / "BV95" / "LOCAL"))
        if (e.path().filename() != bv::kReplaceLockFileName) // the folder's lock file stays
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ListFile, ReadingAMissingFileGivesZeroAndAnEmptyList) {
    bvtest::TestMachine m;
    bv::OwnedStringList l = ListOf({"left over"});
    EXPECT_EQ(bv::ReadListSection(l, "C:\\BV95\\LOCAL\\NONE.LFL", "AllowedPrograms"), 0);
    EXPECT_EQ(l.count(), 0u);
}

TEST(ListFile, ReadsASectionThroughTheFileCalls) {
    bvtest::TestMachine m;
    std::string file = "[AllowedCtlPanels]\r\nMouse\r\n[AllowedPrograms]\r\n";
    Lines expected;
    for (int i = 0; i < 100; ++i) { // several blocks
        expected.push_back("C:\\APPS\\PROGRAM" + std::to_string(i) + ".EXE");
        file += expected.back() + "\r\n";
    }
    m.WriteHostFile('C', kHost, file + "[RestrictedCommands]\r\nFORMAT\r\n");
    bv::OwnedStringList l;
    EXPECT_EQ(bv::ReadListSection(l, kPath, "AllowedPrograms"), 1);
    EXPECT_EQ(l.Entries(), expected);
    EXPECT_EQ(bv::ReadListSection(l, kPath, "FullExecList"), 1);
    EXPECT_EQ(l.count(), 0u);
}

struct RoundTrip {
    const char* name;
    const char* before; // null: no file
    const char* section;
    bool remove;
    Lines entries;
    const char* after; // null: no file
};

class ListFileRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(ListFileRoundTrip, OtherSectionsKeepTheirOrder) {
    const RoundTrip& c = GetParam();
    bvtest::TestMachine m;
    std::filesystem::create_directories(m.drive('C') / "BV95" / "LOCAL");
    if (c.before) m.WriteHostFile('C', kHost, c.before);
    bv::OwnedStringList l = ListOf(c.entries);
    int result =
        c.remove ? bv::RemoveListSection(kPath, c.section) : bv::WriteListSection(l, kPath, c.section);
    EXPECT_EQ(result, 1);
    if (c.after) {
        EXPECT_EQ(m.ReadHostFile('C', kHost), c.after);
        EXPECT_EQ(FolderNames(m), (std::vector<std::string>{"00000001.LFL"}));
    } else {
        EXPECT_TRUE(FolderNames(m).empty());
    }
    if (!c.remove) { // what was written reads back
        bv::OwnedStringList back;
        EXPECT_EQ(bv::ReadListSection(back, kPath, c.section), 1);
        EXPECT_EQ(back.Entries(), c.entries);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListFileRoundTrip,
    testing::Values(
        RoundTrip{"write_new_file",
                  nullptr,
                  "AllowedPrograms",
                  false,
                  {"A.EXE", "  B.EXE"},
                  "[AllowedPrograms]\r\nA.EXE\r\n  B.EXE\r\n"},
        RoundTrip{"write_moves_section_to_end",
                  "[A]\r\na\r\n[S]\r\nold\r\n[B]\r\nb\r\n",
                  "S",
                  false,
                  {"new"},
                  "[A]\r\na\r\n[B]\r\nb\r\n[S]\r\nnew\r\n"},
        RoundTrip{"write_replaces_both_of_a_twice_section",
                  "[S]\r\n1\r\n[A]\r\na\r\n[s]\r\n2\r\n",
                  "S",
                  false,
                  {"3"},
                  "[A]\r\na\r\n[S]\r\n3\r\n"},
        RoundTrip{"write_empty_list_leaves_header", "[A]\r\na\r\n", "S", false, {}, "[A]\r\na\r\n[S]\r\n"},
        RoundTrip{"write_tidies_lines",
                  "[A]\r\n\r\na\n\n[B]\rb\r\n",
                  "S",
                  false,
                  {"s"},
                  "[A]\r\na\r\n[B]\r\nb\r\n[S]\r\ns\r\n"},
        RoundTrip{"remove_keeps_others",
                  "[A]\r\na\r\n[S]\r\ns\r\n[B]\r\nb\r\n",
                  "S",
                  true,
                  {},
                  "[A]\r\na\r\n[B]\r\nb\r\n"},
        RoundTrip{"remove_by_prefix_rule", "[SX]\r\nsx\r\n[B]\r\nb\r\n", "S", true, {}, "[B]\r\nb\r\n"},
        RoundTrip{"remove_absent_section", "[A]\r\na\r\n", "S", true, {}, "[A]\r\na\r\n"},
        RoundTrip{"remove_from_missing_file", nullptr, "S", true, {}, nullptr}),
    [](const testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

// Every failure gives 0 and leaves the list file byte for byte as it was, with no temporary file left.
struct Failure {
    const char* name;
    void (*arrange)(bvtest::TestMachine&);
    Lines entries;
    const char* section;
    bool remove;
};

const char kBefore[] = "[A]\r\na\r\n[S]\r\nold\r\n";

class ListFileFailure : public testing::TestWithParam<Failure> {};

TEST_P(ListFileFailure, LeavesTheFileIntact) {
    const Failure& c = GetParam();
    bvtest::TestMachine m;
    m.WriteHostFile('C', kHost, kBefore);
    if (c.arrange) c.arrange(m);
    auto names_before = FolderNames(m);
    bv::OwnedStringList l = ListOf(c.entries);
    int result =
        c.remove ? bv::RemoveListSection(kPath, c.section) : bv::WriteListSection(l, kPath, c.section);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(m.ReadHostFile('C', kHost), kBefore);
    EXPECT_EQ(FolderNames(m), names_before);
}

void ListFileReadOnly(bvtest::TestMachine&) {
    ASSERT_TRUE(w95::SetFileAttributesA(kPath, w95::FILE_ATTRIBUTE_READONLY));
}
INSTANTIATE_TEST_SUITE_P(
    Cases, ListFileFailure,
    testing::Values(Failure{"read_only_list_file", ListFileReadOnly, {"new"}, "S", false},
                    Failure{"read_only_list_file_remove", ListFileReadOnly, {}, "S", true},
                    Failure{"entry_too_long", nullptr, {"ok", std::string(254, 'y')}, "S", false},
                    Failure{"entry_would_be_a_header", nullptr, {"[T]"}, "S", false},
                    Failure{"entry_with_line_end", nullptr, {"a\r\nb"}, "S", false},
                    Failure{"empty_section_name_write", nullptr, {"x"}, "", false},
                    Failure{"empty_section_name_remove", nullptr, {}, "", true},
                    Failure{"section_name_with_bracket", nullptr, {"x"}, "S]", false}),
    [](const testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });

TEST(ListFileFailure, LineTheReaderStopsAtRefusesTheWriteButNotTheRemove) {
    bvtest::TestMachine m;
    std::string before = std::string(kBefore) + "[B]\r\n" + std::string(300, 'x') + "\r\n";
    m.WriteHostFile('C', kHost, before);
    bv::OwnedStringList l = ListOf({"new"});
    EXPECT_EQ(bv::WriteListSection(l, kPath, "S"), 0);
    EXPECT_EQ(m.ReadHostFile('C', kHost), before);
    EXPECT_EQ(bv::RemoveListSection(kPath, "S"), 1);
    EXPECT_EQ(m.ReadHostFile('C', kHost), "[A]\r\na\r\n[B]\r\n" + std::string(300, 'x') + "\r\n");
}

TEST(ListFileWrite, OtherFilesBesideTheListAreNeverTouched) {
    // Names earlier writers used for their temporary files, in any case, and a folder: all stay as they are.
    bvtest::TestMachine m;
    m.WriteHostFile('C', kHost, kBefore);
    m.WriteHostFile('C', "BV95/LOCAL/tmp", "a pupil's notes");
    m.WriteHostFile('C', "BV95/LOCAL/TMP.old", "stale");
    m.WriteHostFile('C', "BV95/LOCAL/00000001.LFL.NEW", "new?");
    m.WriteHostFile('C', "BV95/LOCAL/TMP2/KEEP.TXT", "x");
    const auto names_before = FolderNames(m);
    bv::OwnedStringList l = ListOf({"new"});
    EXPECT_EQ(bv::WriteListSection(l, kPath, "S"), 1);
    EXPECT_EQ(bv::RemoveListSection(kPath, "A"), 1);
    EXPECT_EQ(m.ReadHostFile('C', kHost), "[S]\r\nnew\r\n");
    EXPECT_EQ(m.ReadHostFile('C', "BV95/LOCAL/tmp"), "a pupil's notes");
    EXPECT_EQ(m.ReadHostFile('C', "BV95/LOCAL/TMP.old"), "stale");
    EXPECT_EQ(m.ReadHostFile('C', "BV95/LOCAL/00000001.LFL.NEW"), "new?");
    EXPECT_EQ(FolderNames(m), names_before);
}

class GroupLists : public testing::Test {
protected:
    void SetUp() override {
        std::strcpy(db.path, "C:\\BV95\\LOCAL\\BV.DB");
        group = bv::AddUser(db, "Pupils", bv::UserClassOrdinary);
        ASSERT_NE(group, nullptr);
        group->set_list_file("00000001.LFL");
        m.WriteHostFile('C', kHost, "[AllowedPrograms]\r\nC:\\WINDOWS\\NOTEPAD.EXE\r\n");
        m.WriteHostFile('C', "BV95/LOCAL/BASIC.LFL", "[UnsweptExtensions]\r\n.INI\r\n");
        m.WriteHostFile('C', "BV95/DEFS/RESOURCE.LFL",
                        "[AlwaysAllowedPrograms]\r\nC:\\WINDOWS\\EXPLORER.EXE\r\n");
        m.WriteHostFile('C', "BV95/LOCAL/BV.DB.LFL", "[AllowedPrograms]\r\nNOT HERE\r\n");
    }
    bvtest::TestMachine m;
    bv::SecurityDatabase db;
    bv::UserRecord* group = nullptr;
};

TEST_F(GroupLists, GroupBasicAndResourceLists) {
    bv::OwnedStringList l;
    EXPECT_EQ(bv::LoadUserList(db, group, l.pool(), l.list(), "AllowedPrograms"), 1);
    EXPECT_EQ(l.Entries(), (Lines{"C:\\WINDOWS\\NOTEPAD.EXE"}));
    EXPECT_EQ(bv::LoadUserList(db, nullptr, l.pool(), l.list(), "UnsweptExtensions"), 1);
    EXPECT_EQ(l.Entries(), (Lines{".INI"}));
    EXPECT_EQ(bv::LoadResourceList(db, l.pool(), l.list(), "AlwaysAllowedPrograms"), 1);
    EXPECT_EQ(l.Entries(), (Lines{"C:\\WINDOWS\\EXPLORER.EXE"}));
}

TEST_F(GroupLists, AnInvalidListFileNameLoadsNothing) {
    for (const char* name : {"", "..\\BV.DB", "BV.DB.LFL", "\\AUTOEXEC.BAT", "C:BV.DB", "A B.LFL"}) {
        group->set_list_file(name);
        bv::OwnedStringList l = ListOf({"untouched"});
        EXPECT_EQ(bv::LoadUserList(db, group, l.pool(), l.list(), "AllowedPrograms"), 0) << name;
        EXPECT_EQ(l.Entries(), (Lines{"untouched"})) << name;
    }
}

TEST_F(GroupLists, ADatabasePathWithoutABackslashLoadsNothing) {
    std::memset(db.path, 0, sizeof db.path);
    std::memcpy(db.path, "BV.DB", 5);
    bv::OwnedStringList l = ListOf({"untouched"});
    EXPECT_EQ(bv::LoadUserList(db, group, l.pool(), l.list(), "AllowedPrograms"), 0);
    EXPECT_EQ(bv::LoadResourceList(db, l.pool(), l.list(), "AlwaysAllowedPrograms"), 0);
    EXPECT_EQ(l.Entries(), (Lines{"untouched"}));
}

} // namespace

namespace {

TEST(ListFileFailure, WriteProtectedFloppyKeepsItsListFile) {
    auto config = w95::sim::Machine::DefaultConfig();
    for (auto& d : config.drives)
        if (d.letter == 'A') d.write_protected = true;
    bvtest::TestMachine m(config);
    m.WriteHostFile('A', "LISTS.LFL", kBefore);
    bv::OwnedStringList l = ListOf({"new"});
    EXPECT_EQ(bv::WriteListSection(l, "A:\\LISTS.LFL", "S"), 0);
    EXPECT_EQ(bv::RemoveListSection("A:\\LISTS.LFL", "S"), 0);
    EXPECT_EQ(m.ReadHostFile('A', "LISTS.LFL"), kBefore);
    bv::OwnedStringList back;
    EXPECT_EQ(bv::ReadListSection(back, "A:\\LISTS.LFL", "S"), 1); // reading still works
    EXPECT_EQ(back.Entries(), (Lines{"old"}));
}

} // namespace
