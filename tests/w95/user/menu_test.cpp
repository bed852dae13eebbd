// Menus: building and querying them, opening drop-downs from the menu bar by click and by Alt and a
// mnemonic, the order of the messages this sends, greyed items, the system menu and pop-up menus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/sequence.h"
#include "tests/support/test_machine.h"
#include "w95/sim/input.h"
#include "w95/windows.h"

using namespace w95;
using namespace bvtest;

namespace {

constexpr UINT kOpen = 101, kSave = 102, kExit = 103, kCut = 201, kDelete = 202;

LRESULT FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_INITMENUPOPUP && HIWORD(static_cast<DWORD_PTR>(l)) == 0 &&
        LOWORD(static_cast<DWORD_PTR>(l)) == 1) {
        // The application greys Delete each time the Edit drop-down opens.
        EnableMenuItem(reinterpret_cast<HMENU>(w), kDelete, MF_BYCOMMAND | MF_GRAYED);
    }
    return DefWindowProcA(h, m, w, l);
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &FrameProc;
        wc.lpszClassName = "MenuFrame";
        RegisterClassA(&wc);
        file = CreatePopupMenu();
        AppendMenuA(file, MF_STRING, kOpen, "&Open...");
        AppendMenuA(file, MF_STRING, kSave, "&Save");
        AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(file, MF_STRING, kExit, "E&xit");
        edit = CreatePopupMenu();
        AppendMenuA(edit, MF_STRING, kCut, "Cu&t");
        AppendMenuA(edit, MF_STRING, kDelete, "&Delete");
        bar = CreateMenu();
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
        frame = CreateWindowExA(0, "MenuFrame", "Notepad", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200,
                                nullptr, bar, nullptr, nullptr);
        SetForegroundWindow(frame);
    }
    // Runs the frame's message loop until the script is used up; answers the commands it received.
    std::vector<std::string> Run(SequenceRecorder* rec = nullptr) {
        std::vector<std::string> commands;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_COMMAND && msg.hwnd == frame)
                commands.push_back("WM_COMMAND " + std::to_string(LOWORD(msg.wParam)));
            if (msg.message == WM_SYSCOMMAND && msg.hwnd == frame)
                commands.push_back("WM_SYSCOMMAND " + std::to_string(msg.wParam));
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        (void)rec;
        return commands;
    }
    sim::InputScript& in() { return sim::Input(m.session()); }
    TestMachine m;
    HMENU file = nullptr, edit = nullptr, bar = nullptr;
    HWND frame = nullptr;
};

TEST_F(MenuTest, QueriesOfItemsAndStates) {
    EXPECT_EQ(GetMenu(frame), bar);
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    EXPECT_EQ(GetSubMenu(bar, 1), edit);
    EXPECT_EQ(GetMenuItemID(file, 1), kSave);
    EXPECT_EQ(GetMenuItemID(bar, 0), 0xFFFFFFFFu);
    char text[32];
    EXPECT_EQ(GetMenuStringA(bar, kExit, text, sizeof text, MF_BYCOMMAND), 5);
    EXPECT_STREQ(text, "E&xit");
    EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION), MF_SEPARATOR);
    EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION), MF_POPUP | (4u << 8));
    EXPECT_EQ(EnableMenuItem(bar, 1, MF_BYPOSITION | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(GetMenuState(bar, 1, MF_BYPOSITION) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(bar, 999, MF_BYCOMMAND | MF_GRAYED), -1);
    EXPECT_EQ(GetMenuState(bar, 999, MF_BYCOMMAND), 0xFFFFFFFFu);
    HMENU sys = GetSystemMenu(frame, FALSE);
    EXPECT_EQ(GetMenuItemID(sys, GetMenuItemCount(sys) - 1), SC_CLOSE);
    EXPECT_EQ(GetSystemMenu(frame, FALSE), sys);
    EXPECT_EQ(GetMenuItemCount(reinterpret_cast<HMENU>(0x1234)), -1);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
    // The menu bar takes its height from the client area.
    RECT wr, cr;
    GetWindowRect(frame, &wr);
    GetClientRect(frame, &cr);
    EXPECT_EQ((wr.bottom - wr.top) - cr.bottom, 4 + 18 + 19 + 4);
}

TEST_F(MenuTest, OpeningADropDownByAltAndMnemonicSendsInitMenuPopupThenTheCommandIsPosted) {
    SequenceRecorder rec(m.session());
    rec.IgnoreHooks();
    rec.Watch(frame);
    in().KeyDown(VK_MENU);
    in().Key('F');
    in().KeyUp(VK_MENU);
    in().Key('S');
    auto commands = Run();
    EXPECT_EQ(commands, (std::vector<std::string>{"WM_COMMAND 102"}));
    std::vector<SeqEntry> expected = {
        Sent(WM_SYSCOMMAND, kOptional),
        SentW(WM_ENTERMENULOOP, FALSE),
        SentW(WM_INITMENU, reinterpret_cast<WPARAM>(bar)),
        Sent(WM_MENUSELECT),
        SentWL(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), MAKELPARAM(0, 0)),
        SentWL(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0),
        SentW(WM_EXITMENULOOP, FALSE),
        PostedW(WM_COMMAND, kSave),
    };
    // Only the menu messages are compared.
    std::vector<sim::MessageEvent> kept;
    for (const auto& e : rec.events())
        if (e.message == WM_ENTERMENULOOP || e.message == WM_EXITMENULOOP || e.message == WM_INITMENU ||
            e.message == WM_INITMENUPOPUP || e.message == WM_MENUSELECT || e.message == WM_COMMAND ||
            (e.message == WM_SYSCOMMAND && e.wParam == SC_KEYMENU))
            kept.push_back(e);
    rec.Clear();
    for (const auto& e : kept)
        rec.Add(e);
    EXPECT_TRUE(MatchesSequence(rec, expected)) << "Alt+F, S";
}

TEST_F(MenuTest, AClickOnTheBarOpensTheDropDownAndAGreyedItemDoesNotFire) {
    RECT title;
    ASSERT_TRUE(GetMenuItemRect(frame, bar, 1, &title));
    in().Click((title.left + title.right) / 2, (title.top + title.bottom) / 2);
    // Delete, the second item of the drop-down, was greyed by the application as it opened.
    in().Click(title.left + 10, title.bottom + 18 + 9);
    in().Key(VK_ESCAPE);
    std::vector<std::string> commands = Run();
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(GetMenuState(edit, kDelete, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    // Cut, the first, fires.
    in().Click((title.left + title.right) / 2, (title.top + title.bottom) / 2);
    in().Click(title.left + 10, title.bottom + 9);
    commands = Run();
    EXPECT_EQ(commands, (std::vector<std::string>{"WM_COMMAND 201"}));
}

TEST_F(MenuTest, TheSystemMenuSendsSysCommandAndPopupMenusReturnTheirChoice) {
    in().KeyDown(VK_MENU);
    in().Key(VK_SPACE);
    in().KeyUp(VK_MENU);
    in().Key('N'); // Mi&nimize
    auto commands = Run();
    EXPECT_EQ(commands, (std::vector<std::string>{"WM_SYSCOMMAND " + std::to_string(SC_MINIMIZE)}));
    EXPECT_TRUE(IsIconic(frame));

    HMENU popup = CreatePopupMenu();
    AppendMenuA(popup, MF_STRING, 7, "&Properties");
    AppendMenuA(popup, MF_STRING | MF_GRAYED, 8, "&Rename");
    in().Key('R'); // greyed: nothing
    in().Key(VK_DOWN);
    in().Key(VK_RETURN);
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 100, 100, 0, frame, nullptr), 7);
    in().Key(VK_ESCAPE);
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 100, 100, 0, frame, nullptr), 0);
    EXPECT_TRUE(DestroyMenu(popup));
    EXPECT_FALSE(IsMenu(popup));
}

} // namespace
