// The stand-in shell (EXPLORER.EXE until the real shell of outside/shell takes its place): the desktop
// window "Progman" with its "SHELLDLL_DefView" view, and the taskbar "Shell_TrayWnd" with its
// notification area and Start button, so that whatever looks for the shell's windows finds them. It
// opens nothing itself: programs are started in its process by whoever plays the user.
#include "outside/apps/app_support.h"

using namespace w95;

namespace outside::apps {

namespace {

LRESULT DesktopProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_CLOSE:
        return 0; // the desktop is not closed by a click
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

LRESULT PlainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProcA(hwnd, msg, wp, lp);
}

} // namespace

int ShellMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    if (!RegisterAppClass(instance, "Progman", DesktopProc) ||
        !RegisterAppClass(instance, "SHELLDLL_DefView", PlainProc) ||
        !RegisterAppClass(instance, "Shell_TrayWnd", PlainProc) ||
        !RegisterAppClass(instance, "TrayNotifyWnd", PlainProc))
        return 1;
    RECT screen{0, 0, 640, 480};
    HWND desktop = CreateWindowExA(WS_EX_TOOLWINDOW, "Progman", "Program Manager", WS_POPUP | WS_VISIBLE, 0,
                                   0, screen.right, screen.bottom, nullptr, nullptr, instance, nullptr);
    if (!desktop) return 1;
    CreateWindowExA(0, "SHELLDLL_DefView", "", WS_CHILD | WS_VISIBLE, 0, 0, screen.right, screen.bottom - 28,
                    desktop, nullptr, instance, nullptr);
    HWND tray = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "Shell_TrayWnd", "", WS_POPUP | WS_VISIBLE,
                                0, screen.bottom - 28, screen.right, 28, nullptr, nullptr, instance, nullptr);
    if (tray) {
        CreateWindowExA(0, "Button", "Start", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 2, 2, 54, 22, tray,
                        nullptr, instance, nullptr);
        CreateWindowExA(0, "TrayNotifyWnd", "", WS_CHILD | WS_VISIBLE, screen.right - 60, 2, 58, 22, tray,
                        nullptr, instance, nullptr);
    }
    return RunMessageLoop();
}

} // namespace outside::apps
