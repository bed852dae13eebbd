// The system classes of dialogs and controls, registered with the window system of every session.
#include "w95/comctl/internal.h"
#include "w95/user/controls.h"

namespace w95::user {

namespace {

LRESULT DialogClassProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    return DefDlgProcA(h, msg, wp, lp);
}

} // namespace

void RegisterControlClasses(UserState& st) {
    struct ClassEntry {
        const char* name;
        ATOM atom;
        WNDPROC proc;
        UINT style;
        int wnd_extra;
    };
    static constexpr UINT kDbl = CS_DBLCLKS;
    const ClassEntry entries[] = {
        {"#32770", 0x8002, &DialogClassProc, CS_SAVEBITS | kDbl, DLGWINDOWEXTRA},
        {"Button", 0x0080, &ButtonWndProc, kDbl | CS_PARENTDC, 0},
        {"Edit", 0x0081, &EditWndProc, kDbl | CS_PARENTDC, 0},
        {"Static", 0x0082, &StaticWndProc, kDbl | CS_PARENTDC, 0},
        {"ListBox", 0x0083, &ListBoxWndProc, kDbl | CS_PARENTDC, 0},
        {"ComboBox", 0x0085, &ComboBoxWndProc, kDbl | CS_PARENTDC, 0},
        {"ComboLBox", 0x8003, &ListBoxWndProc, kDbl | CS_SAVEBITS, 0},
        {"#32768", 0x8000, &MenuWindowProc, CS_SAVEBITS | kDbl, 0},
        {"MDIClient", 0x8004, &MdiClientWndProc, 0, 0},
    };
    for (const ClassEntry& e : entries) {
        WNDCLASSA wc{};
        wc.style = e.style | CS_GLOBALCLASS;
        wc.lpfnWndProc = e.proc;
        wc.cbWndExtra = e.wnd_extra;
        wc.lpszClassName = e.name;
        RegisterSystemClass(st, wc, e.atom);
    }
    // The common controls (COMCTL32) come with the system as well.
    comctl::RegisterClasses(st);
}

} // namespace w95::user
