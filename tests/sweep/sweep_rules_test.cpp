#include "sweep/sweep_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct WithinCase {
    const char* directory;
    const char* path;
    bool within;
};

TEST(IsPathWithinDirectory, MatchesWholeComponentsOnBothSides) {
    const WithinCase cases[] = {
        {"C:\\TEMP", "C:\\TEMP", true},
        {"C:\\TEMP", "C:\\TEMP\\X.TXT", true},
        {"c:\\temp", "C:\\TEMP\\SUB", true},
        {"C:\\TEMP", "C:\\TEMPFILES", false},
        {"C:\\TEMP", "C:\\TEMPFILES\\X.TXT", false},
        {"TEMP", "C:\\DATA\\TEMP", true},
        {"TEMP", "C:\\DATA\\TEMP\\SUB", true},
        {"TEMP", "C:\\MYTEMP", false},
        {"TEMP", "C:\\MYTEMP\\SUB", false},
        // The first occurrence fails the boundary test, a later one passes it.
        {"TEMP", "C:\\MYTEMP\\TEMP", true},
        {"TEMP", "C:/DATA/TEMP/SUB", true},
        {"C:\\TEMP\\", "C:\\TEMP\\X.TXT", true},
        {"C:\\TEMP\\", "C:\\TEMPFILES\\X.TXT", false},
        {"\\TEMP", "C:\\TEMP\\X", true},
        {"C:", "C:\\ANYTHING", true},
        {"D:", "C:\\ANYTHING", false},
        {"", "C:\\ANYTHING", false},
        {"C:\\TEMP\\LONGER", "C:\\TEMP", false},
        // Upper-casing follows the Western ANSI code page.
        {"C:\\\xE9T\xE9", "C:\\\xC9T\xC9\\X", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bv::IsPathWithinDirectory(c.directory, c.path), c.within)
            << "directory " << c.directory << " path " << c.path;
}

TEST(NormalizeNewFilesLine, AcceptsFullDrivePathsOnly) {
    struct Case {
        std::string line;
        std::optional<std::string> expected; // none: skipped
    };
    const std::vector<Case> cases = {
        {"C:\\DATA\\X.TXT", "C:\\DATA\\X.TXT"},
        {"c:\\data\\x.txt\r", "C:\\data\\x.txt"},
        {"C:/DATA//SUB/", "C:\\DATA\\SUB"},
        {"C:\\DATA\\", "C:\\DATA"},
        {"", std::nullopt},
        {"\r", std::nullopt},
        {"C:", std::nullopt},
        {"C:\\", std::nullopt},
        {"C:DATA\\X.TXT", std::nullopt},
        {"DATA\\X.TXT", std::nullopt},
        {"\\DATA\\X.TXT", std::nullopt},
        {"\\\\SERVER\\SHARE\\X.TXT", std::nullopt},
        {"1:\\X.TXT", std::nullopt},
        {"C:\\WINDOWS\\*", std::nullopt},
        {"C:\\WINDOWS\\?.INI", std::nullopt},
        {"C:\\DATA\\..\\WINDOWS", std::nullopt},
        {"C:\\.\\X", std::nullopt},
        {std::string("C:\\A\0B", 6), std::nullopt},
        {"C:\\A\tB", std::nullopt},
        {"C:\\A:B", std::nullopt},
        {"C:\\" + std::string(256, 'X'), "C:\\" + std::string(256, 'X')},
        {"C:\\" + std::string(257, 'X'), std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = bv::NormalizeNewFilesLine(c.line);
        if (c.expected) {
            ASSERT_TRUE(got.has_value()) << c.line;
            EXPECT_EQ(*got, *c.expected);
        } else {
            EXPECT_FALSE(got.has_value()) << c.line << " gave " << got.value_or("");
        }
    }
}

TEST(NewFilesParser, SplitsLinesAcrossChunksAndSkipsOverlongLinesWhole) {
    // An overlong line whose tail looks like a path must not yield that tail.
    const std::string overlong = "C:\\" + std::string(300, 'Y') + "C:\\IMPORTANT.DOC";
    const std::string text = "C:\\A.TXT\r\n\r\n" + overlong + "\r\nrelative.txt\nC:\\B\\C.TXT\r\nC:\\LAST";
    for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, text.size()}) {
        bv::NewFilesParser parser;
        std::vector<std::string> got;
        auto take = [&](std::string p) { got.push_back(std::move(p)); };
        for (std::size_t at = 0; at < text.size(); at += chunk)
            parser.Feed(std::string_view(text).substr(at, chunk), take);
        parser.Finish(take);
        EXPECT_EQ(got, (std::vector<std::string>{"C:\\A.TXT", "C:\\B\\C.TXT", "C:\\LAST"})) << chunk;
        EXPECT_EQ(parser.skipped(), 2u) << chunk;
    }
}

TEST(CaseInsensitiveSet, SameLengthSameTextIgnoringCase) {
    bv::CaseInsensitiveSet set;
    EXPECT_TRUE(set.Insert("C:\\Data\\Report.doc"));
    EXPECT_FALSE(set.Insert("C:\\DATA\\REPORT.DOC"));
    EXPECT_TRUE(set.Insert("C:\\DATA\\REPORT.DO"));
    EXPECT_TRUE(set.Contains("c:\\data\\report.doc"));
    EXPECT_FALSE(set.Contains("C:\\DATA\\REPORT"));
    EXPECT_EQ(set.size(), 2u);
}

TEST(SplitSweepPath, KeepsTheDotOfTheExtension) {
    auto p = bv::SplitSweepPath("C:\\DIR.X\\SUB\\NAME.TAR.GZ");
    EXPECT_EQ(p.drive, "C:");
    EXPECT_EQ(p.dir, "\\DIR.X\\SUB\\");
    EXPECT_EQ(p.name, "NAME.TAR");
    EXPECT_EQ(p.ext, ".GZ");
    auto q = bv::SplitSweepPath("C:\\DIR.X\\NOEXT");
    EXPECT_EQ(q.name, "NOEXT");
    EXPECT_EQ(q.ext, "");
}

TEST(SweepRules, RulesAreTestedInOrder) {
    bv::SweepRules rules;
    rules.AddExcludedExtension(".TMP");
    rules.AddExcludedExtension("LOG"); // without its dot: matches nothing
    rules.AddExcludedDirectory("C:\\BV95");
    rules.AddExcludedDirectory("TEMP");
    rules.AddKeptFile("C:\\DATA\\KEEP.DOC");
    struct Case {
        const char* path;
        bool is_directory;
        bool fixed;
        bv::KeepReason reason;
    };
    const Case cases[] = {
        {"A:\\X.DOC", false, false, bv::KeepReason::FloppyDrive},
        {"a:\\x.doc", false, true, bv::KeepReason::FloppyDrive},
        {"b:\\x.tmp", false, true, bv::KeepReason::FloppyDrive},
        {"D:\\X.DOC", false, false, bv::KeepReason::NotFixedDisk},
        {"D:\\X.TMP", false, false, bv::KeepReason::NotFixedDisk},
        {"C:\\DATA\\X.tmp", false, true, bv::KeepReason::ExcludedExtension},
        {"C:\\BV95\\X.TMP", false, true, bv::KeepReason::ExcludedExtension},
        {"C:\\DATA\\X.LOG", false, true, bv::KeepReason::None},
        {"C:\\BV95\\LOCAL\\BV.DB", false, true, bv::KeepReason::ExcludedDirectory},
        {"C:\\BV95", true, true, bv::KeepReason::ExcludedDirectory},
        {"C:\\BV95", false, true, bv::KeepReason::None}, // a file named like it is not the directory
        {"C:\\BV95X\\A.DOC", false, true, bv::KeepReason::None},
        {"C:\\DATA\\TEMP\\A.DOC", false, true, bv::KeepReason::ExcludedDirectory},
        {"C:\\MYTEMP\\A.DOC", false, true, bv::KeepReason::None},
        {"C:\\DATA\\keep.doc", false, true, bv::KeepReason::KeptFile},
        {"C:\\DATA\\KEEP.DOCX", false, true, bv::KeepReason::None},
        {"C:\\DATA\\NEW.DOC", false, true, bv::KeepReason::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rules.Check(c.path, c.is_directory, c.fixed), c.reason) << c.path;
}

} // namespace
