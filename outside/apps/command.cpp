// The MS-DOS prompt (COMMAND.COM): a console window of class "tty"; "/C COMMAND" runs the command and
// ends without a window (nothing of MS-DOS runs here: the command is only accepted).
#include "outside/apps/app_support.h"

using namespace w95;

namespace outside::apps {

namespace {

LRESULT PromptProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

} // namespace

int CommandMain(HINSTANCE instance, HINSTANCE, LPSTR line, int show) {
    std::string args = Unquote(line ? line : "");
    if (args.size() >= 2 && args[0] == '/' && (args[1] == 'C' || args[1] == 'c')) return 0;
    if (!RegisterAppClass(instance, "tty", PromptProc)) return 1;
    HWND w = CreateWindowExA(0, "tty", "MS-DOS Prompt", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                             640, 400, nullptr, nullptr, instance, nullptr);
    if (!w) return 1;
    ShowWindow(w, show);
    UpdateWindow(w);
    return RunMessageLoop();
}

} // namespace outside::apps
