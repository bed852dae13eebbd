// Window classes: registration (one routine for classes a process registers and the system's own),
// look-up by name or atom as a process sees them, class information and class longs.
#include <algorithm>
#include <cstring>

#include "w95/text/ansi_case.h"
#include "w95/user/internal.h"

namespace w95::user {

namespace {

// The one routine every class goes through: a process's class (`process` its id) or a system class.
std::shared_ptr<WindowClass> AddClass(UserState& st, const WNDCLASSA& wc, DWORD process, bool system,
                                      ATOM atom) {
    auto c = std::make_shared<WindowClass>();
    c->name = wc.lpszClassName;
    c->atom = atom ? atom : st.next_atom++;
    c->style = wc.style;
    c->proc = wc.lpfnWndProc;
    c->cls_extra = wc.cbClsExtra;
    c->wnd_extra = wc.cbWndExtra;
    c->instance = wc.hInstance;
    c->icon = wc.hIcon;
    c->cursor = wc.hCursor;
    c->background = wc.hbrBackground;
    c->menu_name = wc.lpszMenuName;
    c->process = process;
    c->system = system;
    c->extra.assign(static_cast<std::size_t>(std::max(0, wc.cbClsExtra)), 0);
    st.classes.push_back(c);
    return c;
}

} // namespace

bool SameClassName(std::string_view a, std::string_view b) {
    return text::AnsiEqualNoCase(a, b);
}

std::shared_ptr<WindowClass> LookupClass(LPCSTR name) {
    if (!name) return nullptr;
    UserState& st = State();
    DWORD pid = sim::CurrentProcess() ? sim::CurrentProcess()->id() : 0;
    bool by_atom = IS_INTRESOURCE(name);
    ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
    auto matches = [&](const WindowClass& c) {
        return by_atom ? c.atom == atom : SameClassName(c.name, name);
    };
    for (int pass = 0; pass < 3; ++pass)
        for (auto& c : st.classes) {
            bool in_pass = pass == 0   ? (!c->system && c->process == pid)
                           : pass == 1 ? (!c->system && (c->style & CS_GLOBALCLASS) != 0)
                                       : c->system;
            if (in_pass && matches(*c)) return c;
        }
    return nullptr;
}

ATOM RegisterSystemClass(UserState& st, const WNDCLASSA& wc, ATOM atom) {
    if (!wc.lpszClassName || IS_INTRESOURCE(wc.lpszClassName)) return 0;
    std::erase_if(st.classes, [&](const std::shared_ptr<WindowClass>& c) {
        return c->system && SameClassName(c->name, wc.lpszClassName) && c->windows == 0;
    });
    return AddClass(st, wc, 0, true, atom)->atom;
}

ATOM RegisterSystemClass(const WNDCLASSA& wc, ATOM atom) {
    return RegisterSystemClass(State(), wc, atom);
}

} // namespace w95::user

namespace w95 {

using namespace user;

ATOM RegisterClassA(const WNDCLASSA* wc) {
    if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !*wc->lpszClassName ||
        wc->cbClsExtra < 0 || wc->cbWndExtra < 0 || wc->cbClsExtra > 40000 || wc->cbWndExtra > 40000) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    UserState& st = State();
    DWORD pid = sim::CurrentProcess()->id();
    for (auto& c : st.classes)
        if (!c->system && SameClassName(c->name, wc->lpszClassName) &&
            (c->process == pid || ((c->style & CS_GLOBALCLASS) && (wc->style & CS_GLOBALCLASS)))) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    return AddClass(st, *wc, pid, false, 0)->atom;
}

BOOL UnregisterClassA(LPCSTR lpClassName, HINSTANCE) {
    UserState& st = State();
    auto c = LookupClass(lpClassName);
    if (!c || c->system) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (c->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    std::erase(st.classes, c);
    return TRUE;
}

BOOL GetClassInfoA(HINSTANCE, LPCSTR lpClassName, LPWNDCLASSA wc) {
    auto c = LookupClass(lpClassName);
    if (!c || !wc) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    wc->style = c->style;
    wc->lpfnWndProc = c->proc;
    wc->cbClsExtra = c->cls_extra;
    wc->cbWndExtra = c->wnd_extra;
    wc->hInstance = c->instance;
    wc->hIcon = c->icon;
    wc->hCursor = c->cursor;
    wc->hbrBackground = c->background;
    wc->lpszMenuName = c->menu_name;
    wc->lpszClassName = c->name.c_str();
    return TRUE;
}

int GetClassNameA(HWND hWnd, LPSTR buf, int max) {
    Window* w = Require(hWnd);
    if (!w || !buf || max <= 0) {
        if (w) SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::size_t n = std::min<std::size_t>(w->cls->name.size(), static_cast<std::size_t>(max - 1));
    std::memcpy(buf, w->cls->name.data(), n);
    buf[n] = '\0';
    return static_cast<int>(n);
}

DWORD GetClassLongA(HWND hWnd, int index) {
    Window* w = Require(hWnd);
    if (!w) return 0;
    const WindowClass& c = *w->cls;
    switch (index) {
    case GCL_STYLE:
        return c.style;
    case GCL_CBWNDEXTRA:
        return static_cast<DWORD>(c.wnd_extra);
    case GCL_CBCLSEXTRA:
        return static_cast<DWORD>(c.cls_extra);
    case GCL_WNDPROC:
        return static_cast<DWORD>(ProcValue(c.proc));
    case GCW_ATOM:
        return c.atom;
    default:
        if (index >= 0 && static_cast<std::size_t>(index) + 4 <= c.extra.size()) {
            DWORD v;
            std::memcpy(&v, c.extra.data() + index, 4);
            return v;
        }
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

} // namespace w95
