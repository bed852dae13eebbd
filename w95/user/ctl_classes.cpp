// The system classes of dialogs and controls, registered with the window system of every session.
#include "w95/user/controls.h"

namespace w95::user {

namespace {

LRESULT DialogClassProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    return DefDlgProcA(h, msg, wp, lp);
}

struct ClassSpec {
    const char* name;
    ATOM atom;
    WNDPROC proc;
    UINT style;
    int wnd_extra;
};

} // namespace

void RegisterControlClasses(UserState& st) {
    static constexpr UINT kDbl = CS_DBLCLKS;
    const ClassSpec specs[] = {
        {"#32770", 0x8002, &DialogClassProc, CS_SAVEBITS | kDbl, DLGWINDOWEXTRA},
        {"Button", 0x0080, &ButtonWndProc, kDbl | CS_PARENTDC, 0},
        {"Edit", 0x0081, &EditWndProc, kDbl | CS_PARENTDC, 0},
        {"Static", 0x0082, &StaticWndProc, kDbl | CS_PARENTDC, 0},
        {"ListBox", 0x0083, &ListBoxWndProc, kDbl | CS_PARENTDC, 0},
        {"ComboBox", 0x0085, &ComboBoxWndProc, kDbl | CS_PARENTDC, 0},
        {"ComboLBox", 0x8003, &ListBoxWndProc, kDbl | CS_SAVEBITS, 0},
        {"#32768", 0x8000, &MenuWindowProc, CS_SAVEBITS | kDbl, 0},
        {"MDIClient", 0x8004, &MdiClientWndProc, 0, 0},
        {"SysListView32", 0x8005, &ListViewWndProc, kDbl, 0},
        {"SysTreeView32", 0x8006, &TreeViewWndProc, kDbl, 0},
        {"msctls_progress32", 0x8007, &ProgressWndProc, 0, 0},
        {"SysAnimate32", 0x8008, &AnimateWndProc, 0, 0},
        {"ToolbarWindow32", 0x8009, &ToolbarWndProc, kDbl, 0},
        {"ComboBoxEx32", 0x800A, &ComboBoxExWndProc, kDbl, 0},
    };
    for (const ClassSpec& s : specs) {
        auto cls = std::make_shared<WindowClass>();
        cls->name = s.name;
        cls->atom = s.atom;
        cls->proc = s.proc;
        cls->style = s.style | CS_GLOBALCLASS;
        cls->wnd_extra = s.wnd_extra;
        cls->system = true;
        st.classes.push_back(cls);
    }
}

} // namespace w95::user

namespace w95 {

void InitCommonControls() {
    // The common control classes are system classes here, present from the start.
}

} // namespace w95
