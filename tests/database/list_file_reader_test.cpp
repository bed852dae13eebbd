// The list-file line reader and the section reader over bytes in memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/list_file.h"

namespace {

using Lines = std::vector<std::string>;

Lines ReadAllLines(const std::string& bytes) {
    bv::MemoryByteSource source(bytes);
    bv::ListFileReader reader;
    reader.Reset();
    char line[bv::ListFileReader::kLineBufferSize];
    std::size_t length = 0;
    Lines out;
    while (reader.ReadLine(source, line, &length)) {
        EXPECT_EQ(std::string(line).size(), length);
        out.emplace_back(line, length);
    }
    return out;
}

Lines Section(const std::string& bytes, const std::string& section) {
    bv::MemoryByteSource source(bytes);
    bv::OwnedStringList list;
    bv::StringListAppend(list, "left over from before");
    EXPECT_EQ(bv::ReadListSection(list.pool(), list.list(), source, section), 1);
    return list.Entries();
}

struct ReaderCase {
    const char* name;
    std::string bytes;
    Lines lines;
};

class ReaderTable : public testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderTable, DeliversTheLinesTheFormatPromises) {
    EXPECT_EQ(ReadAllLines(GetParam().bytes), GetParam().lines);
}

const std::string k253(253, 'a');
const std::string k254(254, 'b');

INSTANTIATE_TEST_SUITE_P(
    Consequences, ReaderTable,
    testing::Values(
        ReaderCase{"leading_blanks_kept", "  two\r\n   three\r\n", {"  two", "   three"}},
        ReaderCase{"leading_tabs_dropped", "\tone\r\n\t\t two\r\n", {"one", " two"}},
        ReaderCase{"inner_tab_kept", "a\tb\r\n", {"a\tb"}},
        ReaderCase{"empty_lines_gone", "\r\n\r\na\r\n\r\n\n\rb\r\n", {"a", "b"}},
        ReaderCase{"lf_only_and_cr_only", "a\nb\rc\n", {"a", "b", "c"}},
        ReaderCase{"last_line_without_end_not_delivered", "a\r\nlast", {"a"}},
        ReaderCase{"empty_file", "", {}}, ReaderCase{"only_control_characters", "\r\n\t\x01\x1f\x7f", {}},
        ReaderCase{"line_of_253_delivered", k253 + "\r\nnext\r\n", {k253, "next"}},
        ReaderCase{"line_of_254_ends_file", "first\r\n" + k254 + "\r\nnever\r\n", {"first"}},
        ReaderCase{"longer_than_a_block_ends_file", "x\r\n" + std::string(700, 'c') + "\r\ny\r\n", {"x"}},
        ReaderCase{"ansi_letters_are_text", "\xC9T\xC9.DOC\r\n", {"\xC9T\xC9.DOC"}},
        ReaderCase{"inner_control_character_kept", "a\x1a b\r\n", {"a\x1a b"}},
        // NUL bytes: dropped where they stand, nothing else lost, no endless loop.
        ReaderCase{"nul_inside_line_dropped", std::string("AB\0CD\r\nEF\r\n", 11), {"ABCD", "EF"}},
        ReaderCase{"nul_leading_skipped", std::string("\0\0X\r\n", 5), {"X"}},
        ReaderCase{"nul_only_line", std::string("\0\0\0\r\nY\r\n", 8), {"Y"}},
        ReaderCase{"nul_before_line_end_at_eof", std::string("Z\0", 2), {}},
        ReaderCase{"many_nuls_then_line", std::string(1500, '\0') + "after\r\n", {"after"}}),
    [](const testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

// A line crossing the 512-byte block boundary is delivered whole, wherever it starts and whatever came
// before it in the block.
TEST(ListFileReader, LinesAcrossBlockBoundariesArriveWhole) {
    for (std::size_t head = 0; head < 520; ++head) {
        for (std::size_t len : {1u, 5u, 40u, 253u}) {
            std::string bytes;
            Lines expected;
            if (head >= 3) { // a first line of `head` bytes with its CR LF
                expected.push_back(std::string(head - 2, 'h'));
                bytes = expected.back() + "\r\n";
            } else {
                bytes = std::string(head, '\n');
            }
            expected.push_back(std::string(len, 'L'));
            bytes += expected.back() + "\r\n";
            expected.push_back("tail");
            bytes += "tail\r\n";
            if (head - 2 > 253 && head >= 3) expected.clear(); // the first line itself is too long
            ASSERT_EQ(ReadAllLines(bytes), expected) << "head " << head << " len " << len;
        }
    }
}

TEST(ListFileReader, ManyLinesOverManyBlocks) {
    std::string bytes;
    Lines expected;
    for (int i = 0; i < 500; ++i) {
        expected.push_back("C:\\PROGRAMS\\APP" + std::to_string(i) + "\\RUN.EXE");
        bytes += expected.back() + (i % 2 ? "\r\n" : "\n");
    }
    EXPECT_EQ(ReadAllLines(bytes), expected);
}

TEST(ListFileReader, EndIsFinalUntilReset) {
    std::string bytes = "a\r\n" + k254 + "\r\nb\r\n";
    bv::MemoryByteSource source(bytes);
    bv::ListFileReader reader;
    reader.Reset();
    char line[bv::ListFileReader::kLineBufferSize];
    std::size_t length = 0;
    ASSERT_TRUE(reader.ReadLine(source, line, &length));
    EXPECT_FALSE(reader.ReadLine(source, line, &length));
    EXPECT_FALSE(reader.ReadLine(source, line, &length));
    reader.Reset();
    ASSERT_TRUE(reader.ReadLine(source, line, &length));
    EXPECT_STREQ(line, "a");
}

struct SectionCase {
    const char* name;
    std::string bytes;
    std::string section;
    Lines entries;
};

class SectionTable : public testing::TestWithParam<SectionCase> {};

TEST_P(SectionTable, ReadsTheFirstMatchingSection) {
    EXPECT_EQ(Section(GetParam().bytes, GetParam().section), GetParam().entries);
}

const std::string kFile =
    "[AllowedPrograms]\r\nC:\\WINDOWS\\NOTEPAD.EXE\r\n  C:\\APPS\\X.EXE\r\n\tC:\\TAB.EXE\r\n"
    "\r\n[AllowedCtlPanels]\r\nDate/Time\r\nMouse\r\n";

INSTANTIATE_TEST_SUITE_P(
    Sections, SectionTable,
    testing::Values(
        SectionCase{"plain",
                    kFile,
                    "AllowedPrograms",
                    {"C:\\WINDOWS\\NOTEPAD.EXE", "  C:\\APPS\\X.EXE", "C:\\TAB.EXE"}},
        SectionCase{"second", kFile, "AllowedCtlPanels", {"Date/Time", "Mouse"}},
        SectionCase{"case_ignored", kFile, "allowedctlpanels", {"Date/Time", "Mouse"}},
        SectionCase{"absent", kFile, "RestrictedCommands", {}},
        SectionCase{"header_with_more_after_name", "[AllowedProgramsX]\r\nA\r\n", "AllowedPrograms", {"A"}},
        SectionCase{"header_shorter_than_name", "[Allowed]\r\nA\r\n", "AllowedPrograms", {}},
        SectionCase{"header_without_bracket", "[AllowedPrograms\r\nA\r\n", "AllowedPrograms", {}},
        SectionCase{"section_twice_first_wins", "[S]\r\n1\r\n[T]\r\nt\r\n[S]\r\n2\r\n", "S", {"1"}},
        SectionCase{"ends_at_any_bracket_line", "[S]\r\n1\r\n[not a header\r\n2\r\n", "S", {"1"}},
        SectionCase{"last_line_without_end", "[S]\r\n1\r\n2", "S", {"1"}},
        SectionCase{"entries_before_header_ignored", "x\r\n[S]\r\ny\r\n", "S", {"y"}},
        SectionCase{"254_line_ends_everything", "[S]\r\n1\r\n" + k254 + "\r\n2\r\n[T]\r\n3\r\n", "T", {}},
        SectionCase{"nul_in_header", std::string("[S\0]\r\n1\r\n", 9), "S", {"1"}},
        SectionCase{"leading_blank_header_is_entry", "[S]\r\n [T]\r\n", "S", {" [T]"}}),
    [](const testing::TestParamInfo<SectionCase>& info) { return std::string(info.param.name); });

TEST(ListSections, HeaderMatchingRule) {
    EXPECT_TRUE(bv::IsSectionHeader("[AllowedPrograms]", "AllowedPrograms"));
    EXPECT_TRUE(bv::IsSectionHeader("[ALLOWEDPROGRAMSX]", "AllowedPrograms"));
    EXPECT_FALSE(bv::IsSectionHeader("[AllowedProgramDirectories]", "AllowedPrograms"));
    EXPECT_FALSE(bv::IsSectionHeader("[Allowed]", "AllowedPrograms"));
    EXPECT_FALSE(bv::IsSectionHeader("[AllowedPrograms", "AllowedPrograms"));
    EXPECT_FALSE(bv::IsSectionHeader(" [AllowedPrograms]", "AllowedPrograms"));
}

} // namespace
