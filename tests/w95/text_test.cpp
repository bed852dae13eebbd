// Letter case of ANSI text (code page 1252): CharUpperA, CharLowerA, lstrcmpiA, and the names the platform
// compares ignoring case (window classes, registry values, files) folding accented letters the same way.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_machine.h"
#include "w95/windows.h"

using namespace w95;

namespace {

// "Élèves" and "éLÈVES" in code page 1252.
constexpr const char* kPupils = "\xC9l\xE8ves";
constexpr const char* kPupilsOtherCase = "\xE9L\xC8VES";

std::string Upper(std::string s) {
    CharUpperA(s.data());
    return s;
}
std::string Lower(std::string s) {
    CharLowerA(s.data());
    return s;
}

} // namespace

TEST(CharCase, StringsAndSingleCharacters) {
    EXPECT_EQ(Upper(kPupils), "\xC9L\xC8VES");
    EXPECT_EQ(Lower(kPupils), "\xE9l\xE8ves");
    // The letters of 0x80-0x9F (s and z with caron, oe, y with diaeresis); the division and multiplication
    // signs, the sharp s and the micro sign have no other case.
    EXPECT_EQ(Upper("\x9A\x9C\x9E\xFF\xF7\xDF\xB5"), "\x8A\x8C\x8E\x9F\xF7\xDF\xB5");
    EXPECT_EQ(Lower("\x8A\x8C\x8E\x9F\xD7\xDF"), "\x9A\x9C\x9E\xFF\xD7\xDF");
    // A character in the low word (high word 0) comes back converted in the low word.
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(CharUpperA(reinterpret_cast<LPSTR>(ULONG_PTR{0xE9}))), 0xC9u);
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(CharLowerA(reinterpret_cast<LPSTR>(ULONG_PTR{'Q'}))),
              ULONG_PTR{'q'});
    std::string text = "abc";
    EXPECT_EQ(CharUpperA(text.data()), text.data());
}

TEST(CharCase, CompareIgnoringCase) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {kPupils, kPupilsOtherCase, 0},
        {"abc", "ABC", 0},
        {"abc", "abd", -1},
        {"ABD", "abc", 1},
        {"ab", "abc", -1},
        {"", "", 0},
        {"\x9C", "\x8C", 0}, // oe ligature
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        int r = lstrcmpiA(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
    }
}

TEST(CharCase, PlatformNamesFoldAccentedLetters) {
    bvtest::TestMachine m;
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = kPupils;
    ASSERT_NE(RegisterClassA(&wc), 0);
    WNDCLASSA found{};
    EXPECT_TRUE(GetClassInfoA(nullptr, kPupilsOtherCase, &found));

    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Brimvault", &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, kPupils, 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2), ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExA(key, kPupilsOtherCase, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    RegCloseKey(key);
    HKEY sub = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, (std::string("Software\\") + kPupils).c_str(), &sub),
              ERROR_SUCCESS);
    RegCloseKey(sub);
    EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, (std::string("Software\\") + kPupilsOtherCase).c_str(), &sub),
              ERROR_SUCCESS);
    RegCloseKey(sub);

    const std::string path = std::string("C:\\") + kPupils + ".TXT";
    HANDLE f =
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    CloseHandle(f);
    EXPECT_NE(GetFileAttributesA((std::string("C:\\") + kPupilsOtherCase + ".txt").c_str()),
              INVALID_FILE_ATTRIBUTES);
}
