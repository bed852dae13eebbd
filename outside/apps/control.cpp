// CONTROL.EXE: the Control Panel folder, listing the applets of every .CPL library in the system folder;
// opening one (or naming it on the command line, "CONTROL.EXE DESK.CPL") runs it through RUNDLL32.
#include <vector>

#include "outside/apps/app_support.h"
#include "w95/shell/cpl.h"

using namespace w95;

namespace outside::apps {

namespace {

constexpr int kListId = 1;

struct Entry {
    std::string file;
    int index = 0;
};

struct ControlPanel {
    HWND list = nullptr;
    std::vector<Entry> entries;
};

ControlPanel& State() {
    return ProcessData<ControlPanel>();
}

void OpenApplet(const Entry& e) {
    std::string line = "RUNDLL32.EXE shell32.dll,Control_RunDLL " + e.file + ",@" + std::to_string(e.index);
    WinExec(line.c_str(), SW_SHOWNORMAL);
}

void ListApplets() {
    char system[MAX_PATH];
    GetSystemDirectoryA(system, sizeof system);
    WIN32_FIND_DATAA fd{};
    HANDLE find = FindFirstFileA((std::string(system) + "\\*.CPL").c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        HMODULE lib = LoadLibraryA(fd.cFileName);
        auto applet = lib ? reinterpret_cast<APPLET_PROC>(GetProcAddress(lib, "CPlApplet")) : nullptr;
        if (applet && applet(nullptr, CPL_INIT, 0, 0)) {
            LONG count = applet(nullptr, CPL_GETCOUNT, 0, 0);
            for (LONG i = 0; i < count; ++i) {
                NEWCPLINFOA info{};
                if (applet(nullptr, CPL_NEWINQUIRE, i, reinterpret_cast<LPARAM>(&info)) != 0) continue;
                State().entries.push_back({fd.cFileName, static_cast<int>(i)});
                SendMessageA(State().list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(info.szName));
            }
            applet(nullptr, CPL_EXIT, 0, 0);
        }
        if (lib) FreeLibrary(lib);
    } while (FindNextFileA(find, &fd));
    FindClose(find);
}

LRESULT PanelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
        State().list = CreateWindowExA(0, "ListBox", "", WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 0, 0, 400, 300,
                                       hwnd, reinterpret_cast<HMENU>(kListId), cs->hInstance, nullptr);
        ListApplets();
        return 0;
    }
    case WM_COMMAND:
        if (LOWORD(wp) == kListId && HIWORD(wp) == LBN_DBLCLK) {
            auto i = SendMessageA(State().list, LB_GETCURSEL, 0, 0);
            if (i >= 0 && static_cast<std::size_t>(i) < State().entries.size())
                OpenApplet(State().entries[static_cast<std::size_t>(i)]);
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

int ControlMain(HINSTANCE instance, HINSTANCE, LPSTR line, int show) {
    std::string args = Unquote(line ? line : "");
    if (!args.empty()) {
        // An applet named on the command line: "DESK.CPL" or "DESK.CPL,@1".
        std::string command = "RUNDLL32.EXE shell32.dll,Control_RunDLL " + args;
        return WinExec(command.c_str(), static_cast<UINT>(show)) > 31 ? 0 : 1;
    }
    if (!RegisterAppClass(instance, "CabinetWClass", PanelProc)) return 1;
    HWND w = CreateWindowExA(0, "CabinetWClass", "Control Panel", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                             CW_USEDEFAULT, 400, 300, nullptr, nullptr, instance, nullptr);
    if (!w) return 1;
    ShowWindow(w, show);
    int code = RunMessageLoop();
    FreeProcessData<ControlPanel>();
    return code;
}

} // namespace outside::apps
