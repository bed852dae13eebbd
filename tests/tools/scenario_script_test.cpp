// Scenario scripts: what the parser accepts and how it refuses, with the line and the reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/common/scenario_script.h"

namespace {

using bvtools::ParseScript;
using bvtools::ScriptVerb;

TEST(ScenarioScript, Commands) {
    auto p = ParseScript("# a comment\n"
                         "boot\r\n"
                         "\n"
                         "program A:\\GAME.EXE game   # a floppy game\n"
                         "run RUNDLL32.EXE shell32.dll,Control_RunDLL desk.cpl\n"
                         "run \"C:\\Program Files\\App\\APP.EXE\" /x \"two words\"\n"
                         "click \"Save As/Save\"\n"
                         "key Alt+F4 Enter ctrl+alt+b F12\n"
                         "type \"say \"\"hi\"\"\"\n"
                         "answer yes\n"
                         "wait 250\n"
                         "expect \"window.created \"\"Game\"\"\"\n"
                         "picture shot.PNG\n"
                         "SHUTDOWN\n");
    ASSERT_FALSE(p.error) << p.error->reason;
    ASSERT_EQ(p.commands.size(), 12u);
    EXPECT_EQ(p.commands[0].verb, ScriptVerb::Boot);
    EXPECT_EQ(p.commands[0].line, 2);
    EXPECT_EQ(p.commands[1].args, (std::vector<std::string>{"A:\\GAME.EXE", "game"}));
    EXPECT_EQ(p.commands[2].args[0], "RUNDLL32.EXE");
    EXPECT_EQ(p.commands[2].rest, "shell32.dll,Control_RunDLL desk.cpl");
    EXPECT_EQ(p.commands[3].args[0], "C:\\Program Files\\App\\APP.EXE");
    EXPECT_EQ(p.commands[3].rest, "/x \"two words\"");
    EXPECT_EQ(p.commands[4].args[0], "Save As/Save");
    ASSERT_EQ(p.commands[5].keys.size(), 4u);
    EXPECT_TRUE(p.commands[5].keys[0].alt);
    EXPECT_EQ(p.commands[5].keys[0].vk, 0x73);
    EXPECT_EQ(p.commands[5].keys[1].vk, 0x0D);
    EXPECT_TRUE(p.commands[5].keys[2].ctrl && p.commands[5].keys[2].alt);
    EXPECT_EQ(p.commands[5].keys[2].vk, 'B');
    EXPECT_EQ(p.commands[5].keys[3].vk, 0x7B);
    EXPECT_EQ(p.commands[6].args[0], "say \"hi\"");
    EXPECT_EQ(p.commands[7].answer, 6);
    EXPECT_EQ(p.commands[8].ms, 250u);
    EXPECT_EQ(p.commands[9].args[0], "window.created \"Game\"");
    EXPECT_EQ(p.commands[11].verb, ScriptVerb::Shutdown);
    EXPECT_EQ(p.commands[11].line, 14);
}

TEST(ScenarioScript, Refusals) {
    struct Case {
        const char* text;
        int line;
        const char* reason;
    };
    const Case cases[] = {
        {"boot\nlaunch X\n", 2, "unknown command \"launch\""},
        {"type \"open\n", 1, "unbalanced quote"},
        {"boot\n\nprogram A:\\X.EXE\n", 3, "program takes 2 arguments, not 1"},
        {"boot now\n", 1, "boot takes 0 arguments, not 1"},
        {"click\n", 1, "click takes 1 argument, not 0"},
        {"run\n", 1, "run takes at least 1 argument, not 0"},
        {"file A B C\n", 1, "file takes 1 or 2 arguments, not 3"},
        {"key Ctrl+Banana\n", 1, "no such key \"Ctrl+Banana\""},
        {"key Hyper+A\n", 1, "no such key \"Hyper+A\""},
        {"key F13\n", 1, "no such key \"F13\""},
        {"answer Maybe\n", 1, "answer must be OK, Cancel, Yes, No, Retry, Abort or Ignore, not \"Maybe\""},
        {"wait soon\n", 1, "wait needs milliseconds, not \"soon\""},
        {"wait -5\n", 1, "wait needs milliseconds, not \"-5\""},
        {"wait 99999999999\n", 1, "wait needs milliseconds, not \"99999999999\""},
        {"picture shot.bmp\n", 1, "picture needs a .png file name, not \"shot.bmp\""},
        {"expect \"\"\n", 1, "expect: an empty argument"},
    };
    for (const auto& c : cases) {
        auto p = ParseScript(c.text);
        ASSERT_TRUE(p.error) << c.text;
        EXPECT_EQ(p.error->line, c.line) << c.text;
        EXPECT_EQ(p.error->reason, c.reason) << c.text;
        EXPECT_TRUE(p.commands.empty());
    }
    auto nul = ParseScript(std::string("boot\nty\0pe x\n", 13));
    ASSERT_TRUE(nul.error);
    EXPECT_EQ(nul.error->line, 2);
    EXPECT_EQ(nul.error->reason, "a NUL character");
}

} // namespace
