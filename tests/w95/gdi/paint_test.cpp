// Painting: WM_PAINT when the queue is otherwise empty, update regions, windows over windows, the
// Windows 95 frame and caption, controls painting themselves, owner-drawn controls with a real device
// context, WM_CTLCOLOR*, and pictures of the screen.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_machine.h"
#include "w95/sim/picture.h"
#include "w95/windows.h"

using namespace w95;
using namespace bvtest;

namespace {

struct Seen {
    std::vector<UINT> messages;
    COLORREF paint = RGB(255, 0, 0);
    HDC draw_item_dc = nullptr;
    HBRUSH static_brush = nullptr;
};
// The test's record, kept in the window's user data.
Seen* SeenOf(HWND h) {
    return reinterpret_cast<Seen*>(GetWindowLongPtrA(h, GWLP_USERDATA));
}

LRESULT Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Seen* rec = SeenOf(h);
    if (rec && (msg == WM_PAINT || msg == WM_USER || msg == WM_ERASEBKGND || msg == WM_NCPAINT))
        rec->messages.push_back(msg);
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        HBRUSH b = CreateSolidBrush(rec ? rec->paint : 0);
        RECT r;
        GetClientRect(h, &r);
        FillRect(dc, &r, b);
        DeleteObject(b);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_DRAWITEM: {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        if (rec) rec->draw_item_dc = dis->hDC;
        HBRUSH b = CreateSolidBrush(RGB(0, 255, 0));
        FillRect(dis->hDC, &dis->rcItem, b);
        DeleteObject(b);
        return TRUE;
    }
    case WM_CTLCOLORSTATIC:
        if (rec && rec->static_brush) return reinterpret_cast<LRESULT>(rec->static_brush);
        break;
    }
    return DefWindowProcA(h, msg, wp, lp);
}

class Painting : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_BTNFACE + 1));
        wc.lpszClassName = "PaintTest";
        RegisterClassA(&wc);
    }
    HWND Make(int x, int y, int w, int h, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE) {
        HWND hwnd = CreateWindowExA(0, "PaintTest", "Painting", style, x, y, w, h, nullptr, nullptr, nullptr,
                                    nullptr);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&seen));
        return hwnd;
    }
    void Pump() {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&m);
    }
    std::uint32_t Px(int x, int y) { return sim::ScreenPixel(m.session(), x, y); }
    TestMachine m;
    Seen seen;
};

TEST_F(Painting, PaintComesWhenTheQueueIsOtherwiseEmptyAndOnlyOnce) {
    HWND h = Make(50, 50, 200, 150);
    PostMessageA(h, WM_USER, 0, 0);
    MSG msg;
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_USER); // posted messages come first
    DispatchMessageA(&msg);
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_PAINT);
    DispatchMessageA(&msg);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)); // validated by BeginPaint
    // The frame and background were painted on the way, and the client area is the program's.
    std::vector<UINT> expected = {WM_USER, WM_PAINT, WM_NCPAINT, WM_ERASEBKGND};
    EXPECT_EQ(seen.messages, expected);
    RECT c;
    GetClientRect(h, &c);
    POINT p{5, 5};
    ClientToScreen(h, &p);
    EXPECT_EQ(Px(p.x, p.y), 0xFF0000u);
}

TEST_F(Painting, InvalidateAndValidateDecideWhetherPaintComes) {
    HWND h = Make(10, 10, 200, 150);
    Pump();
    MSG msg;
    RECT r{10, 10, 20, 30};
    InvalidateRect(h, &r, FALSE);
    RECT u{};
    EXPECT_TRUE(GetUpdateRect(h, &u, FALSE));
    EXPECT_TRUE(EqualRect(&u, &r));
    ValidateRect(h, nullptr);
    EXPECT_FALSE(GetUpdateRect(h, &u, FALSE));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    // UpdateWindow paints at once, without the queue.
    seen.paint = RGB(0, 0, 255);
    InvalidateRect(h, nullptr, TRUE);
    seen.messages.clear();
    UpdateWindow(h);
    EXPECT_FALSE(seen.messages.empty());
    EXPECT_EQ(seen.messages.front(), static_cast<UINT>(WM_PAINT));
    POINT p{1, 1};
    ClientToScreen(h, &p);
    EXPECT_EQ(Px(p.x, p.y), 0x0000FFu);
}

TEST_F(Painting, AWindowBelowDoesNotPaintOverTheOneAbove) {
    HWND below = Make(20, 20, 200, 150);
    Pump();
    seen.paint = RGB(0, 0, 255);
    HWND above = Make(100, 80, 200, 150);
    Pump();
    seen.paint = RGB(255, 0, 0);
    InvalidateRect(below, nullptr, TRUE);
    Pump();
    POINT in_both{150, 130}; // under `above`
    EXPECT_EQ(Px(in_both.x, in_both.y), 0x0000FFu);
    POINT only_below{30, 60};
    EXPECT_EQ(Px(only_below.x, only_below.y), 0xFF0000u);
    // Moving the top window away uncovers the one below, which paints there.
    MoveWindow(above, 400, 300, 200, 150, TRUE);
    Pump();
    EXPECT_EQ(Px(in_both.x, in_both.y), 0xFF0000u);
    (void)below;
}

TEST_F(Painting, CaptionShowsActiveAndInactiveColours) {
    HWND a = Make(20, 20, 200, 150);
    HWND b = Make(300, 200, 200, 150);
    SetForegroundWindow(b);
    sim::UpdateScreen(m.session());
    EXPECT_EQ(Px(300 + 30, 200 + 8), 0x000080u); // active caption
    EXPECT_EQ(Px(20 + 30, 20 + 8), 0x808080u);   // inactive caption
    EXPECT_EQ(Px(300, 200), 0xC0C0C0u);          // the frame's outer light edge
    SetForegroundWindow(a);
    sim::UpdateScreen(m.session());
    EXPECT_EQ(Px(20 + 30, 20 + 8), 0x000080u);
    EXPECT_EQ(Px(300 + 30, 200 + 8), 0x808080u);
}

TEST_F(Painting, OwnerDrawnButtonsGetARealDeviceContext) {
    HWND parent = Make(0, 0, 300, 200);
    HWND button = CreateWindowExA(0, "Button", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10, 10, 60, 30,
                                  parent, reinterpret_cast<HMENU>(7), nullptr, nullptr);
    Pump();
    EXPECT_NE(seen.draw_item_dc, nullptr);
    POINT p{20, 20};
    ClientToScreen(parent, &p);
    EXPECT_EQ(Px(p.x, p.y), 0x00FF00u);
    (void)button;
}

TEST_F(Painting, StaticsPaintWithTheirParentsControlColour) {
    seen.static_brush = CreateSolidBrush(RGB(255, 255, 0));
    HWND parent = Make(0, 0, 300, 200);
    CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE | SS_LEFT, 10, 10, 60, 30, parent, nullptr,
                    nullptr, nullptr);
    Pump();
    POINT p{15, 15};
    ClientToScreen(parent, &p);
    EXPECT_EQ(Px(p.x, p.y), 0xFFFF00u);
    DestroyWindow(parent);
    DeleteObject(seen.static_brush);
}

TEST_F(Painting, PushButtonsLookRaisedWithTheirText) {
    HWND parent = Make(0, 0, 300, 200);
    CreateWindowExA(0, "Button", "OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 75, 23, parent, nullptr,
                    nullptr, nullptr);
    sim::UpdateScreen(m.session());
    POINT o{10, 10};
    ClientToScreen(parent, &o);
    EXPECT_EQ(Px(o.x, o.y), 0xFFFFFFu);           // highlight, top-left
    EXPECT_EQ(Px(o.x + 74, o.y + 22), 0x000000u); // dark shadow, bottom-right
    EXPECT_EQ(Px(o.x + 73, o.y + 21), 0x808080u); // shadow inside it
    EXPECT_EQ(Px(o.x + 5, o.y + 5), 0xC0C0C0u);   // face
    int ink = 0;
    for (int y = o.y + 4; y < o.y + 19; ++y)
        for (int x = o.x + 20; x < o.x + 55; ++x)
            ink += Px(x, y) == 0 ? 1 : 0;
    EXPECT_GT(ink, 10); // "OK" in black
}

TEST_F(Painting, PicturesAreWrittenAsPng) {
    Make(50, 50, 200, 150);
    TempDir dir;
    std::string error;
    auto file = dir.path() / "screen.png";
    ASSERT_TRUE(sim::SavePicture(m.session(), file, &error)) << error;
    std::ifstream in(file, std::ios::binary);
    std::string head(8, '\0');
    in.read(head.data(), 8);
    EXPECT_EQ(head, std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_FALSE(sim::SavePicture(m.session(), dir.path() / "no" / "such" / "dir.png", &error));
    EXPECT_FALSE(error.empty());
}

} // namespace
