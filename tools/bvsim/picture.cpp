// bvsim picture: the screen of a session on a machine, written as a PNG.
#include "tools/bvsim/picture.h"

#include <cstdio>
#include <iostream>
#include <string>

#include "w95/sim/machine.h"
#include "w95/sim/picture.h"
#include "w95/sim/session.h"
#include "w95/windows.h"

namespace bvsim {

namespace {

w95::LRESULT ShowcaseProc(w95::HWND h, w95::UINT msg, w95::WPARAM wp, w95::LPARAM lp) {
    return w95::DefWindowProcA(h, msg, wp, lp);
}

// A main window with a menu bar and a window with the standard controls, as a program would show them.
void Showcase() {
    using namespace w95;
    WNDCLASSA wc{};
    wc.lpfnWndProc = ShowcaseProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = "BvShowcase";
    RegisterClassA(&wc);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_3DFACE + 1));
    wc.lpszClassName = "BvShowcaseDialog";
    RegisterClassA(&wc);
    HMENU bar = CreateMenu();
    for (const char* item : {"&File", "&Edit", "&Search", "&Help"})
        AppendMenuA(bar, MF_STRING, 0, item);
    HWND editor = CreateWindowExA(0, "BvShowcase", "Untitled - Notepad", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20,
                                  20, 360, 260, nullptr, bar, nullptr, nullptr);
    CreateWindowExA(WS_EX_CLIENTEDGE, "Edit", "Dear parents,\r\nthe lab is open on Saturday.",
                    WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 352, 199, editor, nullptr, nullptr, nullptr);
    HWND dlg = CreateWindowExA(WS_EX_DLGMODALFRAME, "BvShowcaseDialog", "Brimvault Security System",
                               WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 200, 120, 330, 250, nullptr,
                               nullptr, nullptr, nullptr);
    auto child = [&](const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id = 0) {
        return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, dlg,
                               reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr);
    };
    child("Static", "Group:", SS_LEFT, 12, 14, 60, 13);
    HWND combo = child("ComboBox", "", CBS_DROPDOWNLIST, 80, 10, 150, 100, 1000);
    for (const char* g : {"Pupils", "Teachers", "Guests"})
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(g));
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    child("Static", "Password:", SS_LEFT, 12, 42, 60, 13);
    HWND pw = child("Edit", "secret", WS_BORDER | ES_PASSWORD, 80, 38, 150, 21, 1001);
    SendMessageA(pw, EM_SETPASSWORDCHAR, '*', 0);
    child("Button", "Options", BS_GROUPBOX, 12, 68, 218, 78);
    HWND check = child("Button", "&Remember the group", BS_AUTOCHECKBOX, 22, 86, 180, 16);
    SendMessageA(check, BM_SETCHECK, BST_CHECKED, 0);
    HWND radio = child("Button", "Log out at &noon", BS_AUTORADIOBUTTON, 22, 104, 180, 16);
    SendMessageA(radio, BM_SETCHECK, BST_CHECKED, 0);
    child("Button", "Log out at the &end of the day", BS_AUTORADIOBUTTON, 22, 122, 190, 16);
    HWND list = child("ListBox", "", WS_BORDER | WS_VSCROLL, 12, 152, 218, 62);
    for (const char* s : {"GAME.EXE", "RUNDLL32.EXE", "EDITOR.EXE", "BROWSER.EXE"})
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessageA(list, LB_SETCURSEL, 1, 0);
    child("Button", "Login", BS_DEFPUSHBUTTON, 240, 10, 75, 23, IDOK);
    child("Button", "Cancel", BS_PUSHBUTTON, 240, 38, 75, 23, IDCANCEL);
    HWND disabled = child("Button", "&Help", BS_PUSHBUTTON, 240, 66, 75, 23);
    EnableWindow(disabled, FALSE);
    SetForegroundWindow(dlg);
}

} // namespace

int TakePicture(const std::filesystem::path& machine_dir, const std::filesystem::path& file, bool showcase) {
    std::string error;
    auto machine = w95::sim::Machine::Open(machine_dir, &error);
    if (!machine) {
        std::cerr << "bvsim: " << error << '\n';
        return 1;
    }
    w95::sim::Session session(*machine);
    session.AdoptHostThread(session.CreateProcess("C:\\WINDOWS\\EXPLORER.EXE", "C:\\WINDOWS\\EXPLORER.EXE"));
    if (showcase) Showcase();
    if (!w95::sim::SavePicture(session, file, &error)) {
        std::cerr << "bvsim: " << error << '\n';
        return 1;
    }
    std::printf("Wrote %s\n", file.string().c_str());
    return 0;
}

} // namespace bvsim
