#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/parameters.h"
#include "setup/resource.h"
#include "setup/rules.h"

namespace bv {
namespace {

TEST(ParameterFields, DelimitersAreDroppedAndMalformedFieldsAreNone) {
    struct Case {
        std::string text;
        std::vector<std::optional<std::string>> fields;
    };
    const std::vector<Case> cases = {
        {"\"C:\\BV95\\LOCAL\\BV.DB\",\"secret\"", {"C:\\BV95\\LOCAL\\BV.DB", "secret"}},
        {"\"\",\"x\"", {"", "x"}},
        {"'a'", {"a"}},
        {"", {std::nullopt}},
        {",", {std::nullopt, std::nullopt}},
        {"\"a,b\",\"c\"", {"", "", "c"}}, // no field can hold a comma: "a and b" are fields of their own
        {"x", {std::nullopt}},
        {"noquotes", {"oquote"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitParameterFields(c.text), c.fields) << c.text;
}

TEST(ParameterFields, RequireFieldsRefusesMissingOrMalformedFields) {
    EXPECT_FALSE(RequireFields(nullptr, 1));
    EXPECT_FALSE(RequireFields("\"only one\"", 2));
    EXPECT_FALSE(RequireFields("\"a\",x", 2));
    auto ok = RequireFields("\"a\",\"b\",\"ignored\",z", 2);
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, (std::vector<std::string>{"a", "b"}));
    std::string longer(100000, 'L');
    auto big = RequireFields(("\"" + longer + "\"").c_str(), 1);
    ASSERT_TRUE(big);
    EXPECT_EQ((*big)[0], longer);
}

TEST(ParameterFields, PatternsSplitAtCommas) {
    EXPECT_EQ(SplitPatterns("*.INI,SYSTEM.DAT,,USER.DA?"),
              (std::vector<std::string>{"*.INI", "SYSTEM.DAT", "USER.DA?"}));
    EXPECT_TRUE(SplitPatterns("").empty());
}

TEST(PasswordRule, FirstFailingTestDecides) {
    struct Case {
        std::string password;
        int failure;
    };
    const std::vector<Case> cases = {
        {"abcd", 0},
        {"Ab1!-_.?~{}[]()", 0},
        {"sixteen-chars-ok", 0},
        {"", IDS_PASSWORD_LENGTH},
        {"abc", IDS_PASSWORD_LENGTH},
        {"seventeen-chars-x", IDS_PASSWORD_LENGTH},
        {"ab c d e f g h i j", IDS_PASSWORD_LENGTH}, // length is tested before the blank
        {std::string("ab\x01"
                     "cd"),
         IDS_PASSWORD_PRINTABLE},
        {"ab\tcd", IDS_PASSWORD_NO_SPACES},
        {"caf\xE9"
         "1",
         IDS_PASSWORD_PRINTABLE},
        {"ab\x7F"
         "cd",
         IDS_PASSWORD_PRINTABLE},
        {"ab cd", IDS_PASSWORD_NO_SPACES},
        {"ab,cd", IDS_PASSWORD_NO_SPACES},
        {std::string(DefaultBackupPassword()), IDS_PASSWORD_PRINTABLE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PasswordRuleFailure(c.password), c.failure) << c.password;
}

TEST(PasswordRule, MessagesOfTheStringTable) {
    EXPECT_EQ(ArmatureString(IDS_PASSWORD_LENGTH),
              "Brimvault passwords must be between 4 and 16 characters in length!");
    EXPECT_EQ(ArmatureString(IDS_PASSWORD_PRINTABLE),
              "Brimvault passwords can only contain printable characters!");
    EXPECT_EQ(ArmatureString(IDS_PASSWORD_NO_SPACES), "Brimvault passwords cannot contain spaces or commas!");
    EXPECT_EQ(ArmatureString(4), "");
}

TEST(UserDirectory, BadCases) {
    struct Case {
        std::string reference, user_dir;
        bool bad;
    };
    const std::vector<Case> cases = {
        {"C:\\BV95", "C:\\", true},     // a drive root
        {"C:\\BV95", "C:\\BV", true},   // the reference path begins with it
        {"C:\\BV95", "c:\\bv95", true}, // ignoring case
        {"C:\\BV95", "D:\\USERS", false},
        {"C:\\BV95", "A:\\USERS", true}, // floppy drives
        {"C:\\BV95", "b:\\users", true}, // floppy drives in lower case too
        {"C:\\BV95", "C:\\BV95X\\USERS", false},
        {"C:\\BV", "C:\\BV95", false}, // longer than the reference
        {"C:\\BV95", "", true},        // an empty directory begins every path
        {"C:\\BV95", "D:", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsBadUserDirectory(c.reference, c.user_dir), c.bad) << c.reference << " / " << c.user_dir;
}

TEST(UserDirectory, ContainsBlankOrComma) {
    EXPECT_TRUE(ContainsBlankOrComma("C:\\PROGRAM FILES"));
    EXPECT_TRUE(ContainsBlankOrComma("A,B"));
    EXPECT_FALSE(ContainsBlankOrComma("C:\\BV95"));
    EXPECT_FALSE(ContainsBlankOrComma(""));
}

TEST(Names, ProcessorAndOsType) {
    EXPECT_EQ(ProcessorName(386), "I386");
    EXPECT_EQ(ProcessorName(486), "I486");
    EXPECT_EQ(ProcessorName(586), "PENTIUM");
    EXPECT_EQ(ProcessorName(4000), "R4000");
    EXPECT_EQ(ProcessorName(21064), "ALPHA");
    EXPECT_FALSE(ProcessorName(8664));
    EXPECT_EQ(OsTypeName(0), "DOS");
    EXPECT_EQ(OsTypeName(1), "Windows 3.1");
    EXPECT_EQ(OsTypeName(2), "Windows for Workgroups");
    EXPECT_EQ(OsTypeName(3), "Windows 95");
    EXPECT_EQ(OsTypeName(4), "Invalid OS Type");
}

} // namespace
} // namespace bv
