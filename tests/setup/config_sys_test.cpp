#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "setup/config_sys.h"

namespace bv {
namespace {

constexpr const char* kDriver = "C:\\BV95\\BRIMDRV.SYS";

TEST(ConfigSys, StaleDriverAndSwitchesEndAsOneOfEachAtTheTop) {
    std::string old = "DEVICE=C:\\WINDOWS\\HIMEM.SYS\r\n"
                      "SWITCHES=/F /N\r\n"
                      "device=C:\\OLDBV\\brimdrv.sys\r\n"
                      "FILES=40\r\n";
    EXPECT_EQ(RewriteConfigSys(old, kDriver), "SWITCHES= /F /N\r\n"
                                              "DEVICE=C:\\BV95\\BRIMDRV.SYS\r\n"
                                              "DEVICE=C:\\WINDOWS\\HIMEM.SYS\r\n"
                                              "FILES=40\r\n");
}

TEST(ConfigSys, LinesByRule) {
    struct Case {
        const char* what;
        std::string old;
        std::string without_driver; // the rewrite without the driver
    };
    const std::vector<Case> cases = {
        {"empty file", "", ""},
        {"other switches stay, in their own case", "switches=/f /k\r\n", "switches= /k\r\n"},
        {"dash switches", "SWITCHES=-N-F-W\n", "SWITCHES= -W\r\n"},
        {"only F and N", "SWITCHES= /N/F\r\n", ""},
        {"comment naming the driver stays", "REM DEVICE=C:\\BV95\\BRIMDRV.SYS\r\n",
         "REM DEVICE=C:\\BV95\\BRIMDRV.SYS\r\n"},
        {"semicolon comment", "  ;SWITCHES=/F\r\n", "  ;SWITCHES=/F\r\n"},
        {"REMARK is no comment", "REMARK DEVICE=BRIMDRV.SYS\r\n", ""},
        {"no line end on the last line", "FILES=40\r\nBUFFERS=20", "FILES=40\r\nBUFFERS=20\r\n"},
        {"LF only", "A\nB\n", "A\r\nB\r\n"},
        {"empty lines stay", "A\r\n\r\nB\r\n", "A\r\n\r\nB\r\n"},
        {"driver named without DEVICE= stays", "INSTALL=C:\\BV95\\BRIMDRV.SYS\r\n",
         "INSTALL=C:\\BV95\\BRIMDRV.SYS\r\n"},
        {"binary bytes and NULs kept",
         std::string("A\0\x01\xFF"
                     "B\r\n",
                     7),
         std::string("A\0\x01\xFF"
                     "B\r\n",
                     7)},
        {"lone CR kept inside a line", "A\rB\r\n", "A\rB\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RewriteConfigSys(c.old, std::nullopt), c.without_driver) << c.what;
}

TEST(ConfigSys, VeryLongLinesAreKeptWhole) {
    std::string line(5000, 'X');
    EXPECT_EQ(RewriteConfigSys(line + "\r\n", std::nullopt), line + "\r\n");
    std::string sw = "SWITCHES=/F" + std::string(3000, ' ') + "/K";
    EXPECT_EQ(RewriteConfigSys(sw, std::nullopt), "SWITCHES= /K\r\n");
}

TEST(ConfigSys, DriverPathAddsOneBackslash) {
    EXPECT_EQ(DriverPath("C:\\BV95"), "C:\\BV95\\BRIMDRV.SYS");
    EXPECT_EQ(DriverPath("C:\\BV95\\"), "C:\\BV95\\BRIMDRV.SYS");
}

} // namespace
} // namespace bv
