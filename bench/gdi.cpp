// Drawing hot paths. A full repaint of a window with 12 controls (frame, background, every control
// painting itself) against the same number of FillRect calls on the screen; a BitBlt of a 118x52 bitmap
// (the control program's switch image) against a memcpy of its pixels; a repaint of the whole screen
// with its windows.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "w95/sim/picture.h"
#include "w95/sim/session.h"
#include "w95/windows.h"

using namespace w95;

namespace {

LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcA(h, m, w, l);
}

struct Bench {
    sim::Session session{sim::Machine{}};
    HWND dialog = nullptr;
    Bench() {
        session.AdoptHostThread(session.CreateProcess("C:\\WINDOWS\\BENCH.EXE", "BENCH.EXE"));
        WNDCLASSA wc{};
        wc.lpfnWndProc = &Proc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_3DFACE + 1));
        wc.lpszClassName = "Bench";
        RegisterClassA(&wc);
        dialog = CreateWindowExA(WS_EX_DLGMODALFRAME, "Bench", "Settings",
                                 WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100, 80, 400, 300, nullptr,
                                 nullptr, nullptr, nullptr);
        const char* classes[] = {"Button", "Button",  "Button",   "Static", "Static", "Edit",
                                 "Edit",   "ListBox", "ComboBox", "Button", "Button", "Static"};
        DWORD styles[] = {BS_PUSHBUTTON,    BS_DEFPUSHBUTTON,   BS_AUTOCHECKBOX, SS_LEFT,
                          SS_LEFT,          WS_BORDER,          WS_BORDER,       WS_BORDER,
                          CBS_DROPDOWNLIST, BS_AUTORADIOBUTTON, BS_GROUPBOX,     SS_LEFT};
        for (int i = 0; i < 12; ++i)
            CreateWindowExA(0, classes[i], "Control", WS_CHILD | WS_VISIBLE | styles[i], 10 + (i % 3) * 125,
                            10 + (i / 3) * 60, 110, 50, dialog, nullptr, nullptr, nullptr);
        sim::UpdateScreen(session);
    }
};

void BM_FillRect12(benchmark::State& state) {
    Bench b;
    HDC dc = GetDC(nullptr);
    HBRUSH brush = GetSysColorBrush(COLOR_3DFACE);
    for (auto _ : state)
        for (int i = 0; i < 12; ++i) {
            RECT r{110 + (i % 3) * 125, 110 + (i / 3) * 60, 220 + (i % 3) * 125, 160 + (i / 3) * 60};
            FillRect(dc, &r, brush);
        }
    ReleaseDC(nullptr, dc);
}
BENCHMARK(BM_FillRect12);

void BM_DialogRepaint12Controls(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        RedrawWindow(b.dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        sim::UpdateScreen(b.session);
    }
}
BENCHMARK(BM_DialogRepaint12Controls);

void BM_FullScreenRepaint(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        InvalidateRect(nullptr, nullptr, TRUE);
        sim::UpdateScreen(b.session);
    }
}
BENCHMARK(BM_FullScreenRepaint);

void BM_BitBlt118x52(benchmark::State& state) {
    Bench b;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bm = CreateCompatibleBitmap(screen, 118, 52);
    SelectObject(mem, bm);
    for (auto _ : state)
        BitBlt(screen, 10, 10, 118, 52, mem, 0, 0, SRCCOPY);
    DeleteDC(mem);
    DeleteObject(bm);
    ReleaseDC(nullptr, screen);
}
BENCHMARK(BM_BitBlt118x52);

void BM_Memcpy118x52(benchmark::State& state) {
    std::vector<std::uint32_t> src(118 * 52, 0xC0C0C0), dst(640 * 480);
    for (auto _ : state) {
        for (int y = 0; y < 52; ++y)
            std::memcpy(&dst[(10 + y) * 640 + 10], &src[y * 118], 118 * 4);
        benchmark::DoNotOptimize(dst.data());
    }
}
BENCHMARK(BM_Memcpy118x52);

} // namespace

BENCHMARK_MAIN();
