// The common control classes, registered as system classes with the window system of every session.
#include "w95/comctl/internal.h"

namespace w95::comctl {

void RegisterClasses(user::UserState& st) {
    struct ClassEntry {
        const char* name;
        ATOM atom;
        WNDPROC proc;
        UINT style;
    };
    const ClassEntry entries[] = {
        {WC_LISTVIEWA, 0x8005, &ListViewWndProc, CS_DBLCLKS},
        {WC_TREEVIEWA, 0x8006, &TreeViewWndProc, CS_DBLCLKS},
        {PROGRESS_CLASSA, 0x8007, &ProgressWndProc, 0},
        {ANIMATE_CLASSA, 0x8008, &AnimateWndProc, 0},
        {TOOLBARCLASSNAMEA, 0x8009, &ToolbarWndProc, CS_DBLCLKS},
        {WC_COMBOBOXEXA, 0x800A, &ComboBoxExWndProc, CS_DBLCLKS},
    };
    for (const ClassEntry& e : entries) {
        WNDCLASSA wc{};
        wc.style = e.style | CS_GLOBALCLASS;
        wc.lpfnWndProc = e.proc;
        wc.lpszClassName = e.name;
        user::RegisterSystemClass(st, wc, e.atom);
    }
}

} // namespace w95::comctl

namespace w95 {

void InitCommonControls() {
    // The common control classes are system classes here, present from the start.
}

} // namespace w95
