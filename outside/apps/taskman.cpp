// The task manager (TASKMAN.EXE): the task-switch window of class "MSTaskSwWClass" listing the top-level
// windows, with Switch To, End Task and Cancel.
#include "outside/apps/app_support.h"

#include <vector>

using namespace w95;

namespace outside::apps {

namespace {

constexpr int kListId = 100;
constexpr int kSwitchId = 101;
constexpr int kEndTaskId = 102;

struct TaskList {
    HWND frame = nullptr;
    HWND list = nullptr;
    std::vector<HWND> windows;
};

TaskList& State() {
    return ProcessData<TaskList>();
}

BOOL AddTask(HWND w, LPARAM) {
    TaskList& t = State();
    if (w == t.frame || !IsWindowVisible(w) || GetParent(w)) return TRUE;
    char title[256] = {};
    if (GetWindowTextA(w, title, sizeof title) == 0) return TRUE;
    t.windows.push_back(w);
    SendMessageA(t.list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title));
    return TRUE;
}

HWND Selected() {
    TaskList& t = State();
    auto i = SendMessageA(t.list, LB_GETCURSEL, 0, 0);
    return i >= 0 && static_cast<std::size_t>(i) < t.windows.size() ? t.windows[static_cast<std::size_t>(i)]
                                                                    : nullptr;
}

LRESULT TaskProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
        HMENU id = reinterpret_cast<HMENU>(kListId);
        State().frame = hwnd;
        State().list = CreateWindowExA(0, "ListBox", "", WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOTIFY, 8, 8,
                                       280, 120, hwnd, id, cs->hInstance, nullptr);
        CreateWindowExA(0, "Button", "&Switch To", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 8, 136, 88, 24,
                        hwnd, reinterpret_cast<HMENU>(kSwitchId), cs->hInstance, nullptr);
        CreateWindowExA(0, "Button", "&End Task", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 104, 136, 88, 24,
                        hwnd, reinterpret_cast<HMENU>(kEndTaskId), cs->hInstance, nullptr);
        CreateWindowExA(0, "Button", "Cancel", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 200, 136, 88, 24, hwnd,
                        reinterpret_cast<HMENU>(IDCANCEL), cs->hInstance, nullptr);
        EnumWindows(AddTask, 0);
        return 0;
    }
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case kListId:
            if (HIWORD(wp) != LBN_DBLCLK) return 0;
            [[fallthrough]];
        case kSwitchId:
            if (HWND w = Selected()) SetForegroundWindow(w);
            DestroyWindow(hwnd);
            return 0;
        case kEndTaskId:
            if (HWND w = Selected()) PostMessageA(w, WM_CLOSE, 0, 0);
            DestroyWindow(hwnd);
            return 0;
        case IDCANCEL:
            DestroyWindow(hwnd);
            return 0;
        }
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

} // namespace

int TaskManagerMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    if (!RegisterAppClass(instance, "MSTaskSwWClass", TaskProc)) return 1;
    HWND w =
        CreateWindowExA(WS_EX_TOPMOST, "MSTaskSwWClass", "Task Manager", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                        CW_USEDEFAULT, CW_USEDEFAULT, 300, 200, nullptr, nullptr, instance, nullptr);
    if (!w) return 1;
    ShowWindow(w, show);
    int code = RunMessageLoop();
    FreeProcessData<TaskList>();
    return code;
}

} // namespace outside::apps
