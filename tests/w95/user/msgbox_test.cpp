// Message boxes answered from the input script, and beeps, as the transcript records them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_machine.h"
#include "w95/sim/input.h"
#include "w95/windows.h"

using namespace w95;

TEST(MessageBox, ScriptedAnswersMatchByTextInOrderThenDefault) {
    bvtest::TestMachine m;
    auto& in = sim::Input(m.session());
    in.AnswerBox("Delete", IDNO);
    in.AnswerBox("Delete", IDYES);
    in.SetDefaultBoxAnswer(sim::kBoxDefaultButton);

    EXPECT_EQ(MessageBoxA(nullptr, "Delete the group?", "Brimvault", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "Delete the group?", "Brimvault", MB_YESNO), IDYES);
    // No scripted answer left: the default button of the style.
    EXPECT_EQ(MessageBoxA(nullptr, "Delete the group?", "Brimvault", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "Saved.", nullptr, MB_OKCANCEL), IDOK);

    auto boxes = m.session().transcript().Of(sim::kind::Box);
    ASSERT_EQ(boxes.size(), 8u);
    EXPECT_EQ(boxes[0].kind, "box");
    EXPECT_EQ(boxes[0].text, "[Brimvault] Delete the group? (style 0x00000004)");
    EXPECT_EQ(boxes[1].kind, "box.answer");
    EXPECT_EQ(boxes[1].text, "IDNO");
    EXPECT_EQ(boxes[6].text, "[Error] Saved. (style 0x00000001)");
    ASSERT_EQ(in.boxes().size(), 4u);
    EXPECT_EQ(in.boxes()[2].answer, IDNO);
    EXPECT_EQ(in.boxes()[3].caption, "Error");
}

TEST(MessageBox, WithoutAnAnswerTheSessionStallsNamingTheBox) {
    bvtest::TestMachine m;
    std::string report;
    m.session().on_stall = [&](const std::string& r) { report = r; };
    EXPECT_EQ(MessageBoxA(nullptr, "Access denied.", "Brimvault Security System", 0x1030), 0);
    EXPECT_NE(report.find("MessageBox 'Access denied.'"), std::string::npos) << report;
    EXPECT_EQ(m.session().transcript().Of(sim::kind::BoxAnswer).at(0).text, "0");
}

TEST(MessageBox, AnAnswerThatIsNotAButtonOfTheBoxIsReported) {
    bvtest::TestMachine m;
    std::string report;
    m.session().on_stall = [&](const std::string& r) { report = r; };
    sim::Input(m.session()).AnswerBox("Saved", IDYES);
    EXPECT_EQ(MessageBoxA(nullptr, "Saved.", "Brimvault", MB_OK), 0);
    EXPECT_NE(report.find("has no button 6"), std::string::npos) << report;
}

TEST(MessageBox, ABoxOnAnotherThreadWaitsUntilTheScriptAnswersIt) {
    bvtest::TestMachine m;
    auto& s = m.session();
    int answer = -1;
    s.CreateThread(m.process(), [&]() -> DWORD {
        answer = MessageBoxA(nullptr, "Insert the disk.", "Setup", MB_RETRYCANCEL);
        return 0;
    });
    s.RunUntilIdle();
    EXPECT_EQ(answer, -1);
    EXPECT_NE(s.DescribeBlocked().find("MessageBox 'Insert the disk.'"), std::string::npos);
    sim::Input(s).AnswerBox("disk", IDCANCEL);
    s.RunUntilIdle();
    EXPECT_EQ(answer, IDCANCEL);
}

TEST(MessageBeep, EachBeepIsRecordedWithItsSound) {
    bvtest::TestMachine m;
    EXPECT_TRUE(MessageBeep(0xFFFFFFFF));
    EXPECT_TRUE(MessageBeep(MB_ICONEXCLAMATION));
    EXPECT_TRUE(MessageBeep(0x77));
    auto beeps = m.session().transcript().Of(sim::kind::Beep);
    ASSERT_EQ(beeps.size(), 3u);
    EXPECT_EQ(beeps[0].text, "standard");
    EXPECT_EQ(beeps[1].text, "MB_ICONEXCLAMATION");
    EXPECT_EQ(beeps[2].text, "0x00000077");
}

namespace {
std::vector<std::string>* g_enables = nullptr;
LRESULT EnableLogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_ENABLE && g_enables) {
        char title[16] = "";
        GetWindowTextA(h, title, sizeof title);
        g_enables->push_back(std::string(title) + (w ? " enabled" : " disabled"));
    }
    return DefWindowProcA(h, m, w, l);
}
} // namespace

// MB_TASKMODAL with no owner disables every top-level window of the calling thread while the box runs
// (as the platform documents: "all top-level windows belonging to the current thread are disabled"),
// and enables them again when it ends; a window already disabled stays so.
TEST(MessageBox, TaskModalWithoutAnOwnerDisablesTheThreadsTopLevelWindowsWhileItRuns) {
    bvtest::TestMachine m;
    WNDCLASSA wc{};
    wc.lpfnWndProc = &EnableLogProc;
    wc.lpszClassName = "EnableLog";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND a = CreateWindowExA(0, "EnableLog", "A", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND b = CreateWindowExA(0, "EnableLog", "B", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND off = CreateWindowExA(0, "EnableLog", "Off", WS_POPUP | WS_DISABLED, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
    ASSERT_TRUE(a && b && off);
    std::vector<std::string> enables;
    g_enables = &enables;
    sim::Input(m.session()).AnswerBox("Busy", IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "Busy.", "Brimvault", MB_OK | MB_TASKMODAL), IDOK);
    g_enables = nullptr;
    EXPECT_EQ(enables, (std::vector<std::string>{"B disabled", "A disabled", "B enabled", "A enabled"}));
    EXPECT_TRUE(IsWindowEnabled(a));
    EXPECT_TRUE(IsWindowEnabled(b));
    EXPECT_FALSE(IsWindowEnabled(off));
}
