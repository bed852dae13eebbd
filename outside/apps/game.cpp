// A game: one top-level window that plays until it is closed.
#include "outside/apps/app_support.h"

using namespace w95;

namespace outside::apps {

namespace {

LRESULT GameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_LBUTTONDOWN:
        MessageBeep(MB_OK); // a move
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

} // namespace

int GameMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    if (!RegisterAppClass(instance, "GameWClass", GameProc)) return 1;
    HWND w = CreateWindowExA(0, "GameWClass", "Game", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 320,
                             240, nullptr, nullptr, instance, nullptr);
    if (!w) return 1;
    ShowWindow(w, show);
    UpdateWindow(w);
    return RunMessageLoop();
}

} // namespace outside::apps
