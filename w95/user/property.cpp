// Window properties (SetPropA, GetPropA, RemovePropA): names fold case; an atom is a key of its own.
#include <string>

#include "w95/text/ansi_case.h"
#include "w95/user/internal.h"

namespace w95::user {

namespace {

// The one key of a property name: an atom as "#n", a string upper-cased (names compare without case).
std::string PropKey(LPCSTR name) {
    if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name));
    return text::AnsiUpper(name);
}

} // namespace

} // namespace w95::user

namespace w95 {

using namespace user;

BOOL SetPropA(HWND hWnd, LPCSTR name, HANDLE data) {
    Window* w = Require(hWnd);
    if (!w || !name) return FALSE;
    w->props[PropKey(name)] = data;
    return TRUE;
}

HANDLE GetPropA(HWND hWnd, LPCSTR name) {
    Window* w = Find(hWnd);
    if (!w || !name) return nullptr;
    auto it = w->props.find(PropKey(name));
    return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemovePropA(HWND hWnd, LPCSTR name) {
    Window* w = Find(hWnd);
    if (!w || !name) return nullptr;
    auto it = w->props.find(PropKey(name));
    if (it == w->props.end()) return nullptr;
    HANDLE h = it->second;
    w->props.erase(it);
    return h;
}

} // namespace w95
