// Window-system hot paths: SendMessageA through a window procedure, without hooks and with a CBT, a
// CALLWNDPROC and a GETMESSAGE hook installed; CreateWindowExA + DestroyWindow, without hooks and with a
// global CBT hook. Baseline: calling the window procedure directly.
#include <benchmark/benchmark.h>

#include "w95/sim/session.h"
#include "w95/windows.h"

using namespace w95;

namespace {

LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER) return static_cast<LRESULT>(w + 1);
    return DefWindowProcA(h, m, w, l);
}

LRESULT PassHook(int code, WPARAM w, LPARAM l) {
    return CallNextHookEx(nullptr, code, w, l);
}

struct Bench {
    sim::Session session{sim::Machine{}};
    Bench() {
        session.AdoptHostThread(session.CreateProcess("C:\\WINDOWS\\BENCH.EXE", "BENCH.EXE"));
        WNDCLASSA wc{};
        wc.lpfnWndProc = &Proc;
        wc.lpszClassName = "Bench";
        RegisterClassA(&wc);
    }
    HWND Window() {
        return CreateWindowExA(0, "Bench", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    void InstallHooks(bool all) {
        HINSTANCE mod = UlongToHandleOf<HINSTANCE>(0x10000000);
        SetWindowsHookExA(WH_CBT, &PassHook, mod, 0);
        if (!all) return;
        SetWindowsHookExA(WH_CALLWNDPROC, &PassHook, mod, 0);
        SetWindowsHookExA(WH_GETMESSAGE, &PassHook, mod, 0);
    }
};

void BM_DirectWindowProcCall(benchmark::State& state) {
    Bench b;
    HWND h = b.Window();
    WNDPROC p = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(h, GWLP_WNDPROC));
    benchmark::DoNotOptimize(p);
    WPARAM i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(i = static_cast<WPARAM>(p(h, WM_USER, i, 0)));
}
BENCHMARK(BM_DirectWindowProcCall);

void BM_SendMessageNoHooks(benchmark::State& state) {
    Bench b;
    HWND h = b.Window();
    WPARAM i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(i = static_cast<WPARAM>(SendMessageA(h, WM_USER, i, 0)));
}
BENCHMARK(BM_SendMessageNoHooks);

void BM_SendMessageCbtCallWndProcGetMessageHooks(benchmark::State& state) {
    Bench b;
    HWND h = b.Window();
    b.InstallHooks(true);
    WPARAM i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(i = static_cast<WPARAM>(SendMessageA(h, WM_USER, i, 0)));
}
BENCHMARK(BM_SendMessageCbtCallWndProcGetMessageHooks);

void BM_CreateDestroyWindowNoHooks(benchmark::State& state) {
    Bench b;
    for (auto _ : state)
        DestroyWindow(b.Window());
}
BENCHMARK(BM_CreateDestroyWindowNoHooks);

void BM_CreateDestroyWindowGlobalCbtHook(benchmark::State& state) {
    Bench b;
    b.InstallHooks(false);
    for (auto _ : state)
        DestroyWindow(b.Window());
}
BENCHMARK(BM_CreateDestroyWindowGlobalCbtHook);

} // namespace

BENCHMARK_MAIN();
