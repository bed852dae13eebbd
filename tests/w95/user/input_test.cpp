// Input from the script: keyboard and mouse hooks (and what they swallow), WM_CHAR through
// TranslateMessage, key state, mouse activation and hit-testing, activation sequences and refusals,
// Alt+Tab across threads, a modal loop inside a hook fed by the script, the wallpaper.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "tests/support/sequence.h"
#include "tests/support/test_machine.h"
#include "w95/sim/input.h"
#include "w95/sim/user.h"
#include "w95/windows.h"

using namespace w95;
using namespace bvtest;

namespace {

LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcA(h, m, w, l);
}

void RegisterPlain(UINT style = 0) {
    WNDCLASSA wc{};
    wc.style = style;
    wc.lpfnWndProc = &PlainProc;
    wc.lpszClassName = "Plain";
    RegisterClassA(&wc);
}

HWND MakeTop(const char* title, int x, int y, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE) {
    return CreateWindowExA(0, "Plain", title, style, x, y, 200, 150, nullptr, nullptr, nullptr, nullptr);
}

HINSTANCE FakeModule() {
    return UlongToHandleOf<HINSTANCE>(0x10000000);
}

// Takes every waiting message of this thread, translating and dispatching it; answers them (all but
// WM_PAINT, which windows get whenever they show something new).
std::vector<MSG> Pump() {
    std::vector<MSG> out;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message != WM_PAINT) out.push_back(msg);
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return out;
}

struct KeyLog {
    std::vector<std::pair<WPARAM, LPARAM>> keys;
};

} // namespace

TEST(Input, KeysPassTheKeyboardHookWithWindowsLParamBitsAndTranslateToChars) {
    TestMachine m;
    RegisterPlain();
    HWND h = MakeTop("Editor", 10, 10);
    ASSERT_EQ(GetFocus(), h);
    static KeyLog log;
    log = {};
    SetWindowsHookExA(
        WH_KEYBOARD,
        [](int code, WPARAM w, LPARAM l) -> LRESULT {
            if (code == HC_ACTION) log.keys.emplace_back(w, l);
            return w == 'Q' ? 1 : CallNextHookEx(nullptr, code, w, l); // Q never reaches the window
        },
        FakeModule(), 0);
    auto& in = sim::Input(m.session());
    in.KeyDown(VK_SHIFT);
    in.Key('A');
    in.KeyUp(VK_SHIFT);
    in.Key('Q');
    in.KeyDown(VK_MENU);
    in.Key('X');
    in.KeyUp(VK_MENU);
    std::vector<MSG> msgs = Pump();
    std::vector<std::pair<UINT, WPARAM>> got;
    for (auto& msg : msgs)
        got.emplace_back(msg.message, msg.wParam);
    EXPECT_EQ(got, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, VK_SHIFT},
                                                         {WM_KEYDOWN, 'A'},
                                                         {WM_CHAR, 'A'},
                                                         {WM_KEYUP, 'A'},
                                                         {WM_KEYUP, VK_SHIFT},
                                                         {WM_SYSKEYDOWN, VK_MENU},
                                                         {WM_SYSKEYDOWN, 'X'},
                                                         {WM_SYSCHAR, 'x'},
                                                         {WM_SYSKEYUP, 'X'},
                                                         {WM_KEYUP, VK_MENU}}));
    ASSERT_EQ(log.keys.size(), 10u);
    // 'A' down: repeat 1, scan code 0x1E, not extended, no Alt, not previously down, going down.
    EXPECT_EQ(static_cast<DWORD>(log.keys[1].second), 0x001E0001u);
    EXPECT_EQ(static_cast<DWORD>(log.keys[2].second), 0xC01E0001u); // 'A' up: previous state and transition
    EXPECT_EQ(static_cast<DWORD>(log.keys[7].second), 0x202D0001u); // 'X' down with Alt: bit 29
    // The release of Alt after Alt+X: a plain key-up, bit 29 clear (Alt is no longer held).
    EXPECT_EQ(static_cast<DWORD>(log.keys[9].second), 0xC0380001u);
    EXPECT_EQ(GetKeyState(VK_MENU), 1); // up, toggled once
    EXPECT_EQ(GetKeyState('Q'), 0);     // swallowed keys leave the key state alone
}

// Alt pressed and released alone: WM_SYSKEYDOWN with bit 29 (Alt held), then WM_SYSKEYUP with bit 29
// clear, as the platform documents the context code ("1 if the ALT key is down while the key is
// pressed"); the release of Alt is not "Alt down".
TEST(Input, ALoneAltComesAsSystemKeysAndItsReleaseHasTheContextBitClear) {
    TestMachine m;
    RegisterPlain();
    MakeTop("Editor", 10, 10);
    auto& in = sim::Input(m.session());
    in.KeyDown(VK_MENU);
    in.KeyUp(VK_MENU);
    std::vector<MSG> msgs = Pump();
    std::vector<std::tuple<UINT, WPARAM, DWORD>> got;
    for (auto& msg : msgs)
        got.emplace_back(msg.message, msg.wParam, static_cast<DWORD>(msg.lParam));
    EXPECT_EQ(got, (std::vector<std::tuple<UINT, WPARAM, DWORD>>{{WM_SYSKEYDOWN, VK_MENU, 0x20380001u},
                                                                 {WM_SYSKEYUP, VK_MENU, 0xC0380001u}}));
}

// GetKeyState answers what the calling thread has read: another thread that has read no key message
// sees the key up, while GetAsyncKeyState is the machine's.
TEST(Input, KeyStateIsPerThreadAndAsyncKeyStateIsTheMachines) {
    TestMachine m;
    auto& s = m.session();
    RegisterPlain();
    MakeTop("Editor", 10, 10);
    auto& in = sim::Input(s);
    in.KeyDown(VK_SHIFT);
    Pump();
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    SHORT theirs = 1, their_async = 0;
    s.CreateThread(m.process(), [&]() -> DWORD {
        theirs = GetKeyState(VK_SHIFT);
        their_async = GetAsyncKeyState(VK_SHIFT);
        return 0;
    });
    s.RunUntilIdle();
    EXPECT_EQ(theirs, 0);
    EXPECT_LT(their_async, 0);
    EXPECT_LT(GetKeyState(VK_SHIFT), 0); // this thread's state is its own
}

TEST(Input, KeyStateUsesWindows95Values) {
    TestMachine m;
    RegisterPlain();
    MakeTop("Editor", 10, 10);
    auto& in = sim::Input(m.session());
    in.KeyDown(VK_CONTROL);
    Pump();
    EXPECT_EQ(GetKeyState(VK_CONTROL), static_cast<SHORT>(0xFF81)); // down (sign-extended) and toggled
    EXPECT_TRUE(GetKeyState(VK_CONTROL) & 0x1000);
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    EXPECT_EQ(GetAsyncKeyState(VK_CONTROL), static_cast<SHORT>(0x8001)); // down, pressed since last asked
    EXPECT_EQ(GetAsyncKeyState(VK_CONTROL), static_cast<SHORT>(0x8000));
    in.KeyUp(VK_CONTROL);
    Pump();
    EXPECT_EQ(GetKeyState(VK_CONTROL), 1); // up, still toggled
    EXPECT_EQ(GetAsyncKeyState(VK_CONTROL), 0);
}

TEST(Input, AClickOnAnInactiveWindowActivatesItThroughMouseActivateAndTheMouseHookCanSwallowClicks) {
    TestMachine m;
    RegisterPlain();
    HWND a = MakeTop("A", 0, 0);
    HWND b = MakeTop("B", 300, 200);
    ASSERT_EQ(GetForegroundWindow(), b);
    static std::vector<std::pair<WPARAM, UINT>> hooked;
    static bool swallow;
    hooked.clear();
    swallow = false;
    SetWindowsHookExA(
        WH_MOUSE,
        [](int code, WPARAM w, LPARAM l) -> LRESULT {
            auto* mh = reinterpret_cast<MOUSEHOOKSTRUCT*>(l);
            if (code == HC_ACTION && w != WM_MOUSEMOVE) hooked.emplace_back(w, mh->wHitTestCode);
            return swallow && w == WM_LBUTTONDOWN ? 1 : CallNextHookEx(nullptr, code, w, l);
        },
        FakeModule(), 0);
    SequenceRecorder rec(m.session());
    rec.IgnoreHooks();
    rec.Watch(a);
    auto& in = sim::Input(m.session());
    in.ButtonDown(50, 60);
    std::vector<MSG> msgs = Pump();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(msgs[0].hwnd, a);
    EXPECT_EQ(msgs[0].lParam, MAKELPARAM(50 - 4, 60 - 4 - 18)); // client coordinates
    EXPECT_EQ(msgs[0].wParam, MK_LBUTTON);
    EXPECT_EQ(GetForegroundWindow(), a);
    EXPECT_SEQUENCE(rec, "click activation",
                    {Sent(WM_NCHITTEST), SentW(WM_MOUSEACTIVATE, 0, kOptional), Sent(WM_MOUSEACTIVATE),
                     Sent(WM_WINDOWPOSCHANGING), Sent(WM_WINDOWPOSCHANGED), SentW(WM_NCACTIVATE, TRUE),
                     SentW(WM_ACTIVATE, WA_CLICKACTIVE), Sent(WM_SETFOCUS, kDefWinProc),
                     PostedW(WM_LBUTTONDOWN, MK_LBUTTON)});
    // The hook swallows the next click on B: B is not activated, nothing reaches it.
    swallow = true;
    in.ButtonUp(50, 60);
    in.ButtonDown(350, 250);
    msgs = Pump();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].message, WM_LBUTTONUP);
    EXPECT_EQ(GetForegroundWindow(), a);
    EXPECT_EQ(hooked, (std::vector<std::pair<WPARAM, UINT>>{
                          {WM_LBUTTONDOWN, HTCLIENT}, {WM_LBUTTONUP, HTCLIENT}, {WM_LBUTTONDOWN, HTCLIENT}}));
    // A click on B's close button closes it (non-client message, screen coordinates).
    swallow = false;
    in.ButtonUp(350, 250);
    RECT r;
    GetWindowRect(b, &r);
    in.Click(r.right - 10, r.top + 10);
    Pump();
    EXPECT_FALSE(IsWindow(b));
    EXPECT_EQ(hooked.back(), (std::pair<WPARAM, UINT>{WM_NCLBUTTONDOWN, HTCLOSE}));
}

TEST(Input, DoubleClicksNeedTheClassStyle) {
    TestMachine m;
    RegisterPlain(CS_DBLCLKS);
    HWND h = MakeTop("A", 0, 0);
    sim::Input(m.session()).DoubleClick(50, 60);
    std::vector<UINT> got;
    for (auto& msg : Pump())
        if (msg.message != WM_MOUSEMOVE) got.push_back(msg.message);
    EXPECT_EQ(got, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
    (void)h;
}

namespace {
LRESULT RefuseActivation(int code, WPARAM w, LPARAM l) {
    if (code == HCBT_ACTIVATE) {
        char title[16];
        GetWindowTextA(reinterpret_cast<HWND>(w), title, sizeof title);
        if (std::string(title) == "Locked") return 1;
    }
    return CallNextHookEx(nullptr, code, w, l);
}
} // namespace

TEST(Activation, SwitchingBetweenWindowsOfOneThreadSendsTheDeactivationThenTheActivation) {
    TestMachine m;
    RegisterPlain();
    HWND a = MakeTop("A", 0, 0);
    HWND b = MakeTop("B", 50, 50);
    SetWindowsHookExA(
        WH_CBT, [](int c, WPARAM w, LPARAM l) { return CallNextHookEx(nullptr, c, w, l); }, FakeModule(), 0);
    SequenceRecorder rec(m.session());
    rec.WatchHooks(WH_CBT);
    ASSERT_TRUE(SetForegroundWindow(a));
    EXPECT_SEQUENCE(rec, "b to a",
                    {HookCall(WH_CBT, HCBT_ACTIVATE), SentW(WM_NCACTIVATE, FALSE),
                     SentW(WM_ACTIVATE, WA_INACTIVE), Sent(WM_WINDOWPOSCHANGING), Sent(WM_WINDOWPOSCHANGED),
                     SentW(WM_NCACTIVATE, TRUE), SentW(WM_ACTIVATE, WA_ACTIVE),
                     HookCall(WH_CBT, HCBT_SETFOCUS), SentW(WM_KILLFOCUS, 0, kOptional), Sent(WM_KILLFOCUS),
                     Sent(WM_SETFOCUS)});
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), a);
    EXPECT_EQ(GetTopWindow(nullptr), a);
    auto acts = m.session().transcript().Of(sim::kind::WindowActivate);
    ASSERT_EQ(acts.size(), 3u);
    EXPECT_EQ(acts[2].text, "\"Plain\" \"A\"");
    (void)b;
}

TEST(Activation, ACbtHookRefusesAnActivation) {
    TestMachine m;
    RegisterPlain();
    HWND a = MakeTop("A", 0, 0);
    HWND locked = MakeTop("Locked", 50, 50, WS_OVERLAPPEDWINDOW);
    SetWindowsHookExA(WH_CBT, &RefuseActivation, FakeModule(), 0);
    EXPECT_FALSE(SetForegroundWindow(locked));
    EXPECT_EQ(GetForegroundWindow(), a);
    EXPECT_EQ(SetActiveWindow(locked), nullptr);
    ShowWindow(locked, SW_SHOW); // shown, but its activation is refused
    EXPECT_TRUE(IsWindowVisible(locked));
    EXPECT_EQ(GetForegroundWindow(), a);
}

TEST(Activation, AltTabSwitchesToAnotherThreadsWindowUnlessTheKeyboardHookSwallowsIt) {
    TestMachine m;
    auto& s = m.session();
    RegisterPlain();
    HWND mine = MakeTop("Mine", 0, 0);
    HWND theirs = nullptr;
    bool done = false;
    std::vector<UINT> their_msgs;
    s.CreateThread(m.process(), [&]() -> DWORD {
        theirs = MakeTop("Theirs", 100, 100);
        MSG msg;
        while (!done && GetMessageA(&msg, nullptr, 0, 0))
            DispatchMessageA(&msg);
        return 0;
    });
    s.RunUntilIdle();
    ASSERT_EQ(GetForegroundWindow(), theirs);
    ASSERT_TRUE(SetForegroundWindow(mine));
    s.RunUntilIdle();
    Pump();
    ASSERT_EQ(GetForegroundWindow(), mine);

    static HHOOK swallow_tab = nullptr;
    swallow_tab = SetWindowsHookExA(
        WH_KEYBOARD,
        [](int code, WPARAM w, LPARAM l) -> LRESULT {
            if (code == HC_ACTION && w == VK_TAB && (l & (1 << 29))) return 1;
            return CallNextHookEx(swallow_tab, code, w, l);
        },
        FakeModule(), 0);
    auto& in = sim::Input(s);
    in.AltTab();
    Pump();
    EXPECT_EQ(GetForegroundWindow(), mine);
    UnhookWindowsHookEx(swallow_tab);
    in.AltTab();
    Pump();
    s.RunUntilIdle();
    EXPECT_EQ(GetForegroundWindow(), theirs);
    EXPECT_EQ(GetActiveWindow(), nullptr); // this thread lost the activation
    done = true;
    PostMessageA(theirs, WM_NULL, 0, 0);
    s.RunUntilIdle();
}

namespace {
// A CBT hook that, on the creation of a "Prompt" window, runs a message loop of its own until the user
// types 'y' (as a hook showing a modal dialog would).
LRESULT ModalInHook(int code, WPARAM w, LPARAM l) {
    if (code == HCBT_CREATEWND) {
        auto* cbt = reinterpret_cast<CBT_CREATEWNDA*>(l);
        if (std::string(cbt->lpcs->lpszName) == "Prompt") {
            MSG msg;
            while (GetMessageA(&msg, nullptr, 0, 0)) {
                TranslateMessage(&msg);
                if (msg.message == WM_CHAR) return msg.wParam == 'y' ? 0 : 1;
                DispatchMessageA(&msg);
            }
        }
    }
    return CallNextHookEx(nullptr, code, w, l);
}
} // namespace

TEST(Input, AModalLoopInsideAHookIsFedByTheInputScript) {
    TestMachine m;
    RegisterPlain();
    MakeTop("Main", 0, 0);
    SetWindowsHookExA(WH_CBT, &ModalInHook, FakeModule(), 0);
    auto& in = sim::Input(m.session());
    in.Type("y");
    EXPECT_NE(MakeTop("Prompt", 10, 10), nullptr);
    EXPECT_EQ(in.size(), 1u); // the key's release is still to come
    in.Type("n");
    EXPECT_EQ(MakeTop("Prompt", 10, 10), nullptr);
    EXPECT_EQ(m.session().transcript().Of(sim::kind::WindowRefused).size(), 1u);
}

TEST(Settings, TheWallpaperGoesToTheRegistryAndEveryTopLevelWindowHearsOfIt) {
    TestMachine m;
    auto& s = m.session();
    RegisterPlain();
    static std::vector<std::string> heard;
    heard.clear();
    WNDCLASSA wc{};
    wc.lpfnWndProc = [](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        if (msg == WM_SETTINGCHANGE)
            heard.push_back(std::to_string(w) + " " + reinterpret_cast<const char*>(l));
        return DefWindowProcA(h, msg, w, l);
    };
    wc.lpszClassName = "Listener";
    RegisterClassA(&wc);
    bool done = false;
    s.CreateThread(m.process(), [&]() -> DWORD {
        CreateWindowExA(0, "Listener", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        MSG msg;
        while (!done && GetMessageA(&msg, nullptr, 0, 0))
            DispatchMessageA(&msg);
        return 0;
    });
    s.RunUntilIdle();
    char path[] = "C:\\WINDOWS\\CLOUDS.BMP";
    ASSERT_TRUE(
        SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, path, SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE));
    s.RunUntilIdle();
    EXPECT_EQ(heard, (std::vector<std::string>{"20 Control Panel\\Desktop"}));
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_READ, &key), ERROR_SUCCESS);
    char value[64] = {};
    DWORD size = sizeof value, type = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Wallpaper", nullptr, &type, reinterpret_cast<BYTE*>(value), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_STREQ(value, path);
    EXPECT_EQ(s.transcript().Of(sim::kind::Wallpaper).at(0).text, path);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 18);
    POINT p;
    sim::Input(s).MouseMove(12, 34);
    done = true;
    PostThreadMessageA(s.FindThread(m.thread()->id() + 0x10)->id(), WM_NULL, 0, 0);
    s.RunUntilIdle();
    Pump();
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 12);
    EXPECT_EQ(p.y, 34);
}
