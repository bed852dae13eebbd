// List file names, the text a section removal leaves, and what a writer accepts.
#include <gtest/gtest.h>

#include <string>

#include "database/list_file.h"

namespace {

struct NameCase {
    const char* name;
    std::size_t result;
};

class ListFileNameTable : public testing::TestWithParam<NameCase> {};

TEST_P(ListFileNameTable, OnlyShortNamesInTheDatabaseDirectory) {
    EXPECT_EQ(bv::IsListFileName(GetParam().name, 13), GetParam().result) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Names, ListFileNameTable,
                         testing::Values(NameCase{"00000000.LFL", 12}, NameCase{"BASIC.LFL", 9},
                                         NameCase{"basic.lfl", 9}, NameCase{"A", 1}, NameCase{"LIST_1.L", 8},
                                         NameCase{"MY$~(1).X", 9}, NameCase{"\xC9T\xC9.LFL", 7},
                                         NameCase{"", 0}, NameCase{"000000000.LFL", 0}, // 13
                                         NameCase{"123456789.LF", 0},                   // base > 8
                                         NameCase{"LIST.LFLX", 0}, NameCase{"LIST.", 0}, NameCase{".LFL", 0},
                                         NameCase{"A.B.C", 0}, NameCase{"..", 0}, NameCase{"..\\BV.DB", 0},
                                         NameCase{"C:BV.DB", 0}, NameCase{"DEFS\\X.LFL", 0},
                                         NameCase{"A/B", 0}, NameCase{"MY LIST.LFL", 0}, NameCase{"*.LFL", 0},
                                         NameCase{"L?.LFL", 0}, NameCase{"TAB\t.LFL", 0},
                                         NameCase{"A\x7F", 0}, NameCase{"A+B.LFL", 0}));

TEST(ListFileName, LooksAtNoMoreThanItsBuffer) {
    const char unterminated[13] = {'0', '0', '0', '0', '0', '0', '0', '0', '.', 'L', 'F', 'L', 'X'};
    EXPECT_EQ(bv::IsListFileName(unterminated, 13), 0u);
    EXPECT_EQ(bv::IsListFileName(nullptr, 13), 0u);
    EXPECT_EQ(bv::IsListFileName("A.LFL", 5), 0u); // no terminator within the buffer
}

TEST(RemoveSectionText, DropsEverySectionOfThatNameAndKeepsTheRestInOrder) {
    std::string file = "[A]\r\na1\r\n\r\n[S]\r\ns1\r\ns2\r\n[B]\nb1\n[SX]\r\nsx\r\n[C]\r\n  c1\r\nlast";
    EXPECT_EQ(bv::RemoveSectionText(file, "S"), "[A]\r\na1\r\n[B]\r\nb1\r\n[C]\r\n  c1\r\nlast\r\n");
    EXPECT_EQ(bv::RemoveSectionText(file, "Z"), "[A]\r\na1\r\n[S]\r\ns1\r\ns2\r\n[B]\r\nb1\r\n[SX]\r\nsx\r\n"
                                                "[C]\r\n  c1\r\nlast\r\n");
    EXPECT_EQ(bv::RemoveSectionText("", "S"), "");
    // Headers and lines as the reader sees them: a tab before the header, a NUL inside it, a lone CR.
    EXPECT_EQ(bv::RemoveSectionText("\t[S]\r\ns1\r\n[T]\r\nt1\r\n", "S"), "[T]\r\nt1\r\n");
    EXPECT_EQ(bv::RemoveSectionText(std::string("[\0S]\r\ns1\r\n[T]\r\n", 16), "S"), "[T]\r\n");
    EXPECT_EQ(bv::RemoveSectionText("[T]\rt1\r[S]\rs1\r", "S"), "[T]\r\nt1\r\n");
    EXPECT_EQ(bv::RemoveSectionText("[T]\r\n\t\r\n\tt1\r\n", "S"), "[T]\r\n\tt1\r\n");
    // Lines the reader never delivers are still copied whole: nothing is lost by a rewrite.
    std::string long_line(300, 'x');
    EXPECT_EQ(bv::RemoveSectionText("[S]\r\n1\r\n[T]\r\n" + long_line + "\r\n", "S"),
              "[T]\r\n" + long_line + "\r\n");
    EXPECT_EQ(bv::RemoveSectionText(std::string("[T]\r\na\0b\r\n", 10), "S"),
              std::string("[T]\r\na\0b\r\n", 10));
}

TEST(ListFileWriter, AcceptsOnlyEntriesThatReadBackAsWritten) {
    EXPECT_TRUE(bv::IsWritableEntry("C:\\WINDOWS\\NOTEPAD.EXE"));
    EXPECT_TRUE(bv::IsWritableEntry("  blanks"));
    EXPECT_TRUE(bv::IsWritableEntry(std::string(253, 'a')));
    EXPECT_FALSE(bv::IsWritableEntry(std::string(254, 'a')));
    EXPECT_FALSE(bv::IsWritableEntry("[Header]"));
    EXPECT_FALSE(bv::IsWritableEntry("\t[Header]"));
    EXPECT_TRUE(bv::IsWritableEntry(" [not a header]"));
    EXPECT_FALSE(bv::IsWritableEntry("two\r\nlines"));
    EXPECT_FALSE(bv::IsWritableEntry(std::string("a\0b", 3)));
    EXPECT_TRUE(bv::IsWritableSectionName("AllowedPrograms"));
    EXPECT_FALSE(bv::IsWritableSectionName(""));
    EXPECT_FALSE(bv::IsWritableSectionName("A]B"));
    EXPECT_FALSE(bv::IsWritableSectionName("A\nB"));
    EXPECT_FALSE(bv::IsWritableSectionName(std::string(252, 'S')));
}

TEST(ListFileWriter, KnowsWhenTheReaderWouldStopEarly) {
    EXPECT_TRUE(bv::ReadsToTheEnd("[S]\r\n" + std::string(253, 'a') + "\r\n"));
    EXPECT_FALSE(bv::ReadsToTheEnd("[S]\r\n" + std::string(254, 'a') + "\r\n"));
    EXPECT_TRUE(bv::ReadsToTheEnd("\t\t" + std::string(253, 'a') + std::string(5, '\0') + "\r\n"));
}

TEST(ListFilePaths, BesideTheDatabaseAndBelowTheInstallDirectory) {
    EXPECT_EQ(bv::PathBeside("C:\\BV95\\LOCAL\\BV.DB", "00000001.LFL"), "C:\\BV95\\LOCAL\\00000001.LFL");
    EXPECT_EQ(bv::PathBeside("BV.DB", "BASIC.LFL"), "");
    EXPECT_EQ(bv::PathBeside("C:\\" + std::string(250, 'D') + "\\BV.DB", "00000001.LFL"), "");
    EXPECT_EQ(bv::InstallDirectoryOfDatabasePath("C:\\BV95\\LOCAL\\BVCURR.DB"), "C:\\BV95\\");
    EXPECT_EQ(bv::InstallDirectoryOfDatabasePath("C:\\BV.DB"), "");
    EXPECT_EQ(bv::InstallDirectoryOfDatabasePath("BV.DB"), "");
}

} // namespace
