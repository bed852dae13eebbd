// Window classes and windows: registration, creation and destruction, the window tree and z-order,
// texts, window longs, positions and visibility.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "w95/text/ansi_case.h"
#include "w95/user/internal.h"

namespace w95::user {

namespace {

bool SameName(std::string_view a, std::string_view b) {
    return text::AnsiEqualNoCase(a, b);
}

std::string Upper(std::string_view s) {
    return text::AnsiUpper(s);
}

// The class a process sees under a name or atom: its own, then global ones, then the system's.
std::shared_ptr<WindowClass> LookupClass(LPCSTR name) {
    if (!name) return nullptr;
    UserState& st = State();
    DWORD pid = sim::CurrentProcess() ? sim::CurrentProcess()->id() : 0;
    bool by_atom = IS_INTRESOURCE(name);
    ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
    auto matches = [&](const WindowClass& c) { return by_atom ? c.atom == atom : SameName(c.name, name); };
    for (int pass = 0; pass < 3; ++pass)
        for (auto& c : st.classes) {
            bool in_pass = pass == 0   ? (!c->system && c->process == pid)
                           : pass == 1 ? (!c->system && (c->style & CS_GLOBALCLASS) != 0)
                                       : c->system;
            if (in_pass && matches(*c)) return c;
        }
    return nullptr;
}

// Default position for CW_USEDEFAULT: cascading from the top left, as the desktop places new windows.
void DefaultPlacement(int& x, int& y, int& cx, int& cy, bool pos_default, bool size_default) {
    UserState& st = State();
    if (pos_default) {
        int step = st.cascade++ % 8;
        x = 22 * step;
        y = 22 * step;
    }
    if (size_default) {
        cx = kScreenWidth * 3 / 4;
        cy = kScreenHeight * 3 / 4;
    }
}

void SendDestroyMessages(const std::shared_ptr<Window>& w) {
    w->state = Window::State::Destroying;
    Send(w.get(), WM_DESTROY, 0, 0);
    auto children = w->children;
    for (auto& c : children)
        if (c->alive()) SendDestroyMessages(c);
}

void FreeWindow(const std::shared_ptr<Window>& w) {
    auto children = w->children;
    for (auto& c : children)
        if (c->state != Window::State::Destroyed) FreeWindow(c);
    UserState& st = State();
    if (sim::Thread* t = sim::RequireSession().FindThread(w->thread)) {
        auto& timers = QueueOf(t).timers;
        std::erase_if(timers, [&](const Timer& tm) { return tm.hwnd == w->hwnd(); });
    }
    Send(w.get(), WM_NCDESTROY, 0, 0);
    w->state = Window::State::Destroyed;
    if (st.capture == w->hwnd()) st.capture = nullptr;
    if (st.foreground == w->hwnd()) st.foreground = nullptr;
    if (sim::Thread* t = sim::RequireSession().FindThread(w->thread)) {
        Queue& q = QueueOf(t);
        if (q.active == w->hwnd()) q.active = nullptr;
        if (q.focus == w->hwnd()) q.focus = nullptr;
    }
    UnlinkWindow(w.get());
    if (w->cls) --w->cls->windows;
    st.windows.erase(w->handle);
}

bool IsDescendantOrSelf(Window* ancestor, Window* w) {
    for (; w; w = w->parent)
        if (w == ancestor) return true;
    return false;
}

} // namespace

RECT NonClientInsets(const Window& w) {
    RECT r{0, 0, 0, 0};
    int border = 0;
    if (w.style & WS_THICKFRAME)
        border = 4;
    else if ((w.style & WS_DLGFRAME) || (w.ex_style & WS_EX_DLGMODALFRAME))
        border = 3;
    else if (w.style & WS_BORDER)
        border = 1;
    if (w.ex_style & WS_EX_CLIENTEDGE) border += 2;
    r = {border, border, border, border};
    if ((w.style & WS_CAPTION) == WS_CAPTION) r.top += (w.ex_style & WS_EX_TOOLWINDOW) ? 15 : 18;
    if (!w.is_child() && w.menu) r.top += 19;
    return r;
}

RECT ScreenRect(const Window& w) {
    RECT r = w.rect;
    for (const Window* p = w.parent; p && p != Desktop(); p = p->parent) {
        RECT c = ScreenClientRect(*p);
        r.left += c.left;
        r.right += c.left;
        r.top += c.top;
        r.bottom += c.top;
        break; // ScreenClientRect of the parent already accounts for its own ancestors
    }
    return r;
}

RECT ScreenClientRect(const Window& w) {
    if (&w == Desktop()) return w.rect;
    RECT r = ScreenRect(w);
    if (w.style & WS_MINIMIZE) return {r.left, r.top, r.left, r.top};
    RECT in = NonClientInsets(w);
    RECT c{r.left + in.left, r.top + in.top, r.right - in.right, r.bottom - in.bottom};
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    return c;
}

void LinkWindow(Window* parent, const std::shared_ptr<Window>& w, HWND insert_after) {
    UnlinkWindow(w.get());
    w->parent = parent;
    auto& list = parent->children;
    if (parent != Desktop()) {
        // Child windows: at the bottom unless told otherwise (so GW_CHILD finds the first created).
        if (insert_after == HWND_TOP || insert_after == HWND_TOPMOST)
            list.insert(list.begin(), w);
        else if (insert_after == HWND_BOTTOM || insert_after == HWND_NOTOPMOST)
            list.push_back(w);
        else {
            auto it =
                std::find_if(list.begin(), list.end(), [&](auto& c) { return c->hwnd() == insert_after; });
            list.insert(it == list.end() ? list.end() : it + 1, w);
        }
        return;
    }
    // Top-level windows: topmost ones stay above the others.
    auto first_plain = std::find_if(list.begin(), list.end(), [](auto& c) { return !c->topmost(); });
    if (insert_after == HWND_BOTTOM) {
        w->ex_style &= ~WS_EX_TOPMOST;
        list.push_back(w);
    } else if (insert_after == HWND_TOP || insert_after == HWND_TOPMOST || insert_after == HWND_NOTOPMOST) {
        list.insert(w->topmost() ? list.begin() : first_plain, w);
    } else {
        auto it = std::find_if(list.begin(), list.end(), [&](auto& c) { return c->hwnd() == insert_after; });
        if (it == list.end())
            list.insert(w->topmost() ? list.begin() : first_plain, w);
        else {
            ++it;
            // keep the bands: a plain window never goes above a topmost one, nor the reverse
            if (w->topmost() && it > first_plain) it = first_plain;
            if (!w->topmost() && it < first_plain) it = first_plain;
            list.insert(it, w);
        }
    }
}

void UnlinkWindow(Window* w) {
    if (!w->parent) return;
    auto& list = w->parent->children;
    std::erase_if(list, [&](auto& c) { return c.get() == w; });
    w->parent = nullptr;
}

void DestroyWindowsOfThread(DWORD thread) {
    UserState& st = State();
    std::vector<HWND> mine;
    for (auto& [h, w] : st.windows)
        if (w->thread == thread && w->alive() &&
            (!w->parent || !w->is_child() || w->parent->thread != thread))
            mine.push_back(w->hwnd());
    for (HWND h : mine)
        if (Window* w = Find(h)) {
            auto keep = FindShared(h);
            w->state = Window::State::Destroying;
            FreeWindow(keep);
        }
}

} // namespace w95::user

namespace w95 {

using namespace user;

// ---- classes ----

ATOM RegisterClassA(const WNDCLASSA* wc) {
    if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !*wc->lpszClassName ||
        wc->cbClsExtra < 0 || wc->cbWndExtra < 0 || wc->cbClsExtra > 40000 || wc->cbWndExtra > 40000) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    UserState& st = State();
    DWORD pid = sim::CurrentProcess()->id();
    for (auto& c : st.classes)
        if (!c->system && SameName(c->name, wc->lpszClassName) &&
            (c->process == pid || ((c->style & CS_GLOBALCLASS) && (wc->style & CS_GLOBALCLASS)))) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    auto c = std::make_shared<WindowClass>();
    c->name = wc->lpszClassName;
    c->atom = st.next_atom++;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->cls_extra = wc->cbClsExtra;
    c->wnd_extra = wc->cbWndExtra;
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    c->menu_name = wc->lpszMenuName;
    c->process = pid;
    c->extra.assign(static_cast<std::size_t>(wc->cbClsExtra), 0);
    st.classes.push_back(c);
    return c->atom;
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

// ---- creation and destruction ----

HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y, int cx,
                     int cy, HWND parent_hwnd, HMENU menu, HINSTANCE instance, LPVOID param) {
    sim::Session& s = sim::RequireSession();
    UserState& st = State();
    auto cls = LookupClass(class_name);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    Window* parent = Desktop();
    HWND owner = nullptr;
    if (style & WS_CHILD) {
        parent = parent_hwnd ? Find(parent_hwnd) : nullptr;
        if (!parent) {
            SetLastError(parent_hwnd ? ERROR_INVALID_WINDOW_HANDLE : ERROR_TLW_WITH_WSCHILD);
            return nullptr;
        }
    } else if (parent_hwnd) {
        Window* o = Find(parent_hwnd);
        if (!o) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        if (o != Desktop()) owner = TopLevel(o)->hwnd();
    }
    if (CurrentQueue().send_depth >= kMaxSendDepth) {
        SetLastError(ERROR_STACK_OVERFLOW);
        return nullptr;
    }

    bool top = !(style & WS_CHILD);
    if (top && !(style & WS_POPUP)) style |= WS_CLIPSIBLINGS | WS_CAPTION; // overlapped windows have captions
    bool pos_default = x == CW_USEDEFAULT, size_default = cx == CW_USEDEFAULT;
    if (pos_default) x = y = 0;
    if (size_default) cx = cy = 0;
    if (top && !(style & WS_POPUP)) DefaultPlacement(x, y, cx, cy, pos_default, size_default);

    auto w = std::make_shared<Window>();
    w->handle = st.next_window;
    st.next_window += 4;
    w->cls = cls;
    sim::Thread* me = s.current_thread();
    w->thread = me->id();
    w->process = me->process()->id();
    w->proc = cls->proc;
    w->style = style & ~WS_VISIBLE;
    w->ex_style = ex_style;
    w->text.clear();
    w->owner = owner;
    if (top)
        w->menu = menu;
    else
        w->id = reinterpret_cast<UINT_PTR>(menu);
    w->instance = instance;
    w->extra.assign(static_cast<std::size_t>(cls->wnd_extra), 0);
    w->rect = {x, y, x + cx, y + cy};
    st.windows.emplace(w->handle, w);
    ++cls->windows;
    HWND hwnd = w->hwnd();

    CREATESTRUCTA cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent_hwnd;
    cs.cy = cy;
    cs.cx = cx;
    cs.y = y;
    cs.x = x;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = window_name;
    cs.lpszClass = class_name;
    cs.dwExStyle = ex_style;
    CBT_CREATEWNDA cbt{&cs, top ? HWND_TOP : HWND_BOTTOM};
    std::string title = window_name && !IS_INTRESOURCE(window_name) ? window_name : "";
    if (CallHooks(WH_CBT, HCBT_CREATEWND, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&cbt)) !=
        0) {
        s.transcript().Add("window.refused",
                           "\"" + cls->name + "\" \"" + title + "\" in " + me->process()->module_file_name());
        w->state = Window::State::Destroyed;
        --cls->windows;
        st.windows.erase(w->handle);
        return nullptr;
    }
    // The hook may have moved or resized the window through the creation parameters.
    w->rect = {cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy};
    if (!Find(parent->hwnd())) { // the parent went away inside the hook
        FreeWindow(w);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (w->ex_style & WS_EX_TOPMOST && !top) w->ex_style &= ~WS_EX_TOPMOST;
    LinkWindow(parent, w, cbt.hwndInsertAfter);

    if (top && ((style & WS_THICKFRAME) || !(style & WS_POPUP))) {
        MINMAXINFO mmi{};
        mmi.ptMaxSize = {kScreenWidth + 8, kScreenHeight + 8};
        mmi.ptMaxPosition = {-4, -4};
        mmi.ptMinTrackSize = {112, 27};
        mmi.ptMaxTrackSize = {kScreenWidth + 12, kScreenHeight + 12};
        Send(w.get(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    }
    if (!w->alive()) return nullptr;
    if (!Send(w.get(), WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        if (w->state != Window::State::Destroyed) FreeWindow(w);
        return nullptr;
    }
    if (!w->alive()) return nullptr;
    RECT calc = w->rect;
    Send(w.get(), WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&calc));
    if (!w->alive()) return nullptr;
    w->state = Window::State::Alive;
    if (Send(w.get(), WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (w->alive()) DestroyWindow(hwnd);
        return nullptr;
    }
    if (!w->alive()) return nullptr;
    RECT client = ScreenClientRect(*w);
    Send(w.get(), WM_SIZE, SIZE_RESTORED,
         MAKELPARAM(static_cast<WORD>(client.right - client.left),
                    static_cast<WORD>(client.bottom - client.top)));
    if (!w->alive()) return nullptr;
    POINT origin{client.left, client.top};
    if (!top) ScreenToClient(parent->hwnd(), &origin);
    Send(w.get(), WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
    if (!w->alive()) return nullptr;
    if (!top && !(ex_style & WS_EX_NOPARENTNOTIFY)) {
        for (Window* p = parent; p && p != Desktop(); p = p->parent) {
            Send(p, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, static_cast<WORD>(w->id)),
                 reinterpret_cast<LPARAM>(hwnd));
            if (!p->is_child() || (p->ex_style & WS_EX_NOPARENTNOTIFY)) break;
        }
    }
    if (!w->alive()) return nullptr;
    if (top) {
        s.transcript().Add("window.create", "\"" + cls->name + "\" \"" + w->text + "\" in " +
                                                me->process()->module_file_name());
        if (!owner) CallHooks(WH_SHELL, HSHELL_WINDOWCREATED, reinterpret_cast<WPARAM>(hwnd), 0);
    }
    if (!w->alive()) return nullptr;
    if (style & WS_VISIBLE) ShowWindow(hwnd, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
    return w->alive() ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hWnd) {
    sim::Session& s = sim::RequireSession();
    auto w = FindShared(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (w.get() == Desktop() || w->thread != CurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (w->state == Window::State::Destroying) return TRUE; // already on its way (e.g. from its WM_DESTROY)
    if (CallHooks(WH_CBT, HCBT_DESTROYWND, reinterpret_cast<WPARAM>(hWnd), 0) != 0) return FALSE;
    if (!w->alive()) return TRUE;
    bool top = !w->is_child();
    if (top && !w->owner) CallHooks(WH_SHELL, HSHELL_WINDOWDESTROYED, reinterpret_cast<WPARAM>(hWnd), 0);
    if (!w->alive()) return TRUE;
    w->state = Window::State::Destroying;
    if (top)
        s.transcript().Add("window.destroy", "\"" + w->cls->name + "\" \"" + w->text + "\" in " +
                                                 s.current_process()->module_file_name());

    // Owned windows of this thread go first.
    std::vector<HWND> owned;
    for (auto& c : Desktop()->children)
        if (c->owner == hWnd && c->alive()) owned.push_back(c->hwnd());
    for (HWND o : owned) {
        Window* ow = Find(o);
        if (!ow) continue;
        if (ow->thread == CurrentThreadId())
            DestroyWindow(o);
        else
            ow->owner = nullptr;
    }
    if (w->visible())
        SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    UserState& st = State();
    Queue& q = CurrentQueue();
    if (top && (q.active == hWnd || st.foreground == hWnd)) ActivateAnotherWindow(w.get());
    if (q.focus) {
        Window* f = Find(q.focus);
        if (f && IsDescendantOrSelf(w.get(), f)) q.focus = nullptr;
    }
    if (st.capture && IsDescendantOrSelf(w.get(), Find(st.capture))) st.capture = nullptr;
    if (!top && !(w->ex_style & WS_EX_NOPARENTNOTIFY)) {
        for (Window* p = w->parent; p && p != Desktop(); p = p->parent) {
            Send(p, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, static_cast<WORD>(w->id)),
                 reinterpret_cast<LPARAM>(hWnd));
            if (!p->is_child() || (p->ex_style & WS_EX_NOPARENTNOTIFY)) break;
        }
    }
    SendDestroyMessages(w);
    if (w->state != Window::State::Destroyed) FreeWindow(w);
    return TRUE;
}

BOOL IsWindow(HWND hWnd) {
    return Find(hWnd) ? TRUE : FALSE;
}

BOOL IsChild(HWND hWndParent, HWND hWnd) {
    Window* p = Find(hWndParent);
    Window* w = Find(hWnd);
    if (!p || !w) return FALSE;
    for (Window* a = w; a->is_child() && a->parent; a = a->parent)
        if (a->parent == p) return TRUE;
    return FALSE;
}

// ---- text ----

int GetWindowTextA(HWND hWnd, LPSTR buf, int max) {
    Window* w = Require(hWnd);
    if (!w || !buf || max <= 0) return 0;
    buf[0] = '\0';
    // The window's own thread answers WM_GETTEXT; other threads read the stored title, as on Windows.
    if (w->thread == CurrentThreadId())
        return static_cast<int>(Send(w, WM_GETTEXT, static_cast<WPARAM>(max), reinterpret_cast<LPARAM>(buf)));
    std::size_t n = std::min<std::size_t>(w->text.size(), static_cast<std::size_t>(max - 1));
    std::memcpy(buf, w->text.data(), n);
    buf[n] = '\0';
    return static_cast<int>(n);
}

int GetWindowTextLengthA(HWND hWnd) {
    Window* w = Require(hWnd);
    if (!w) return 0;
    if (w->thread == CurrentThreadId()) return static_cast<int>(Send(w, WM_GETTEXTLENGTH, 0, 0));
    return static_cast<int>(w->text.size());
}

BOOL SetWindowTextA(HWND hWnd, LPCSTR text) {
    Window* w = Require(hWnd);
    if (!w) return FALSE;
    return Send(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

// ---- the tree ----

HWND GetParent(HWND hWnd) {
    Window* w = Require(hWnd);
    if (!w) return nullptr;
    if (w->is_child()) return w->parent && w->parent != Desktop() ? w->parent->hwnd() : nullptr;
    return w->owner;
}

HWND SetParent(HWND hWndChild, HWND hWndNewParent) {
    auto w = FindShared(hWndChild);
    if (!w || w.get() == Desktop()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    Window* np = hWndNewParent ? Find(hWndNewParent) : Desktop();
    if (!np || IsDescendantOrSelf(w.get(), np)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Window* old = w->parent;
    HWND old_hwnd = old ? old->hwnd() : nullptr;
    LinkWindow(np, w, HWND_TOP);
    return old_hwnd;
}

HWND GetWindow(HWND hWnd, UINT cmd) {
    Window* w = Require(hWnd);
    if (!w) return nullptr;
    auto index_in = [&](Window* x) -> std::pair<std::vector<std::shared_ptr<Window>>*, std::ptrdiff_t> {
        if (!x->parent) return {nullptr, -1};
        auto& list = x->parent->children;
        auto it = std::find_if(list.begin(), list.end(), [&](auto& c) { return c.get() == x; });
        return {&list, it - list.begin()};
    };
    switch (cmd) {
    case GW_CHILD:
        return w->children.empty() ? nullptr : w->children.front()->hwnd();
    case GW_OWNER:
        return w->is_child() ? nullptr : w->owner;
    case GW_HWNDFIRST:
    case GW_HWNDLAST:
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
        auto [list, i] = index_in(w);
        if (!list) return nullptr;
        std::ptrdiff_t n = static_cast<std::ptrdiff_t>(list->size());
        std::ptrdiff_t j = cmd == GW_HWNDFIRST  ? 0
                           : cmd == GW_HWNDLAST ? n - 1
                           : cmd == GW_HWNDNEXT ? i + 1
                                                : i - 1;
        return j >= 0 && j < n ? (*list)[static_cast<std::size_t>(j)]->hwnd() : nullptr;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HWND GetTopWindow(HWND hWnd) {
    Window* w = hWnd ? Require(hWnd) : Desktop();
    if (!w) return nullptr;
    return w->children.empty() ? nullptr : w->children.front()->hwnd();
}

HWND GetDesktopWindow() {
    return Desktop()->hwnd();
}

HWND FindWindowExA(HWND hWndParent, HWND hWndChildAfter, LPCSTR lpszClass, LPCSTR lpszWindow) {
    Window* p = hWndParent ? Require(hWndParent) : Desktop();
    if (!p) return nullptr;
    auto cls = lpszClass ? LookupClass(lpszClass) : nullptr;
    if (lpszClass && !cls && IS_INTRESOURCE(lpszClass)) return nullptr;
    auto list = p->children;
    bool started = hWndChildAfter == nullptr;
    for (auto& c : list) {
        if (!started) {
            started = c->hwnd() == hWndChildAfter;
            continue;
        }
        if (!c->alive()) continue;
        if (lpszClass && !(IS_INTRESOURCE(lpszClass) ? c->cls == cls : SameName(c->cls->name, lpszClass)))
            continue;
        if (lpszWindow && c->text != lpszWindow) continue;
        return c->hwnd();
    }
    return nullptr;
}

HWND FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName) {
    return FindWindowExA(nullptr, nullptr, lpClassName, lpWindowName);
}

BOOL EnumWindows(WNDENUMPROC fn, LPARAM lParam) {
    if (!fn) return FALSE;
    std::vector<HWND> list;
    for (auto& c : Desktop()->children)
        list.push_back(c->hwnd());
    for (HWND h : list)
        if (Find(h) && !fn(h, lParam)) return FALSE;
    return TRUE;
}

BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC fn, LPARAM lParam) {
    Window* p = hWndParent ? Require(hWndParent) : Desktop();
    if (!p || !fn) return FALSE;
    std::vector<HWND> list;
    std::function<void(Window*)> walk = [&](Window* w) {
        for (auto& c : w->children) {
            list.push_back(c->hwnd());
            walk(c.get());
        }
    };
    walk(p);
    for (HWND h : list)
        if (Find(h) && !fn(h, lParam)) return FALSE;
    return TRUE;
}

BOOL EnumThreadWindows(DWORD thread, WNDENUMPROC fn, LPARAM lParam) {
    if (!fn) return FALSE;
    std::vector<HWND> list;
    for (auto& c : Desktop()->children)
        if (c->thread == thread) list.push_back(c->hwnd());
    for (HWND h : list)
        if (Find(h) && !fn(h, lParam)) return FALSE;
    return TRUE;
}

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD pid) {
    Window* w = Require(hWnd);
    if (!w) return 0;
    if (pid) *pid = w->process;
    return w->thread;
}

// ---- window longs ----

namespace {
bool ExtraRange(Window* w, int index, std::size_t size) {
    return index >= 0 && static_cast<std::size_t>(index) + size <= w->extra.size();
}
} // namespace

LONG_PTR GetWindowLongPtrA(HWND hWnd, int index) {
    Window* w = Require(hWnd);
    if (!w) return 0;
    if (LONG_PTR r; index >= 0 && DialogWindowLong(w, index, false, true, 0, &r))
        return static_cast<LONG_PTR>(r);
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(GetParent(hWnd));
    case GWL_STYLE:
        return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
        return static_cast<LONG>(w->ex_style);
    case GWLP_USERDATA:
        return w->user_data;
    case GWLP_ID:
        return static_cast<LONG_PTR>(w->is_child() ? w->id : reinterpret_cast<UINT_PTR>(w->menu));
    default:
        if (ExtraRange(w, index, sizeof(LONG_PTR))) {
            LONG_PTR v;
            std::memcpy(&v, w->extra.data() + index, sizeof v);
            return v;
        }
        if (ExtraRange(w, index, 4)) {
            LONG v;
            std::memcpy(&v, w->extra.data() + index, 4);
            return v;
        }
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

LONG GetWindowLongA(HWND hWnd, int index) {
    Window* w = Require(hWnd);
    if (!w) return 0;
    if (LONG_PTR r; index >= 0 && DialogWindowLong(w, index, false, false, 0, &r))
        return static_cast<LONG>(r);
    if (index == GWL_WNDPROC) return ProcValue(w->proc);
    if (index == GWLP_USERDATA) return static_cast<LONG>(w->user_data);
    if (index == GWLP_HINSTANCE || index == GWLP_HWNDPARENT || index == GWLP_ID)
        return static_cast<LONG>(GetWindowLongPtrA(hWnd, index));
    if (index >= 0) {
        if (!ExtraRange(w, index, 4)) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG v;
        std::memcpy(&v, w->extra.data() + index, 4);
        return v;
    }
    return static_cast<LONG>(GetWindowLongPtrA(hWnd, index));
}

namespace {

LONG_PTR SetStyle(Window* w, int index, DWORD value) {
    DWORD& field = index == GWL_STYLE ? w->style : w->ex_style;
    DWORD old = field;
    struct {
        DWORD old_style, new_style;
    } ss{old, value};
    Send(w, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
    if (!w->alive()) return static_cast<LONG>(old);
    field = ss.new_style;
    Send(w, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
    return static_cast<LONG>(old);
}

} // namespace

LONG_PTR SetWindowLongPtrA(HWND hWnd, int index, LONG_PTR value) {
    Window* w = Require(hWnd);
    if (!w) return 0;
    if (LONG_PTR r; index >= 0 && DialogWindowLong(w, index, true, true, value, &r))
        return static_cast<LONG_PTR>(r);
    if (w == Desktop()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    switch (index) {
    case GWLP_WNDPROC: {
        // Only the window's own process may replace its procedure.
        if (w->process != sim::CurrentProcess()->id()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
        WNDPROC np = ResolveProc(reinterpret_cast<WNDPROC>(value));
        if (!np) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        WNDPROC old = w->proc;
        w->proc = np;
        return reinterpret_cast<LONG_PTR>(old);
    }
    case GWLP_HINSTANCE: {
        auto old = w->instance;
        w->instance = reinterpret_cast<HINSTANCE>(value);
        return reinterpret_cast<LONG_PTR>(old);
    }
    case GWLP_HWNDPARENT: {
        if (w->is_child()) return reinterpret_cast<LONG_PTR>(SetParent(hWnd, reinterpret_cast<HWND>(value)));
        HWND old = w->owner;
        Window* o = reinterpret_cast<HWND>(value) ? Find(reinterpret_cast<HWND>(value)) : nullptr;
        w->owner = o && o != Desktop() ? TopLevel(o)->hwnd() : nullptr;
        return reinterpret_cast<LONG_PTR>(old);
    }
    case GWL_STYLE:
    case GWL_EXSTYLE:
        return SetStyle(w, index, static_cast<DWORD>(value));
    case GWLP_USERDATA: {
        LONG_PTR old = w->user_data;
        w->user_data = value;
        return old;
    }
    case GWLP_ID: {
        LONG_PTR old;
        if (w->is_child()) {
            old = static_cast<LONG_PTR>(w->id);
            w->id = static_cast<UINT_PTR>(value);
        } else {
            old = reinterpret_cast<LONG_PTR>(w->menu);
            w->menu = reinterpret_cast<HMENU>(value);
        }
        return old;
    }
    default:
        if (ExtraRange(w, index, sizeof(LONG_PTR))) {
            LONG_PTR old;
            std::memcpy(&old, w->extra.data() + index, sizeof old);
            std::memcpy(w->extra.data() + index, &value, sizeof value);
            return old;
        }
        if (ExtraRange(w, index, 4)) {
            LONG old, v = static_cast<LONG>(value);
            std::memcpy(&old, w->extra.data() + index, 4);
            std::memcpy(w->extra.data() + index, &v, 4);
            return old;
        }
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

LONG SetWindowLongA(HWND hWnd, int index, LONG value) {
    Window* w = Require(hWnd);
    if (!w) return 0;
    if (LONG_PTR r; index >= 0 && DialogWindowLong(w, index, true, false, value, &r))
        return static_cast<LONG>(r);
    if (index == GWL_WNDPROC) {
        WNDPROC np =
            ResolveProc(reinterpret_cast<WNDPROC>(static_cast<ULONG_PTR>(static_cast<ULONG>(value))));
        if (!np || (static_cast<ULONG>(value) >> 16) != 0xFFFF) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        WNDPROC old = w->proc;
        if (!SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(np))) return 0;
        return ProcValue(old);
    }
    if (index >= 0) {
        if (!ExtraRange(w, index, 4)) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG old;
        std::memcpy(&old, w->extra.data() + index, 4);
        std::memcpy(w->extra.data() + index, &value, 4);
        return old;
    }
    return static_cast<LONG>(SetWindowLongPtrA(hWnd, index, value));
}

WORD GetWindowWord(HWND hWnd, int index) {
    Window* w = Require(hWnd);
    if (!w) return 0;
    if (!ExtraRange(w, index, 2)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    WORD v;
    std::memcpy(&v, w->extra.data() + index, 2);
    return v;
}

WORD SetWindowWord(HWND hWnd, int index, WORD value) {
    Window* w = Require(hWnd);
    if (!w) return 0;
    if (!ExtraRange(w, index, 2)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    WORD old;
    std::memcpy(&old, w->extra.data() + index, 2);
    std::memcpy(w->extra.data() + index, &value, 2);
    return old;
}

int GetDlgCtrlID(HWND hWnd) {
    Window* w = Require(hWnd);
    return w && w->is_child() ? static_cast<int>(w->id) : 0;
}

HWND GetDlgItem(HWND hDlg, int id) {
    Window* p = Require(hDlg);
    if (!p) return nullptr;
    for (auto& c : p->children)
        if (c->alive() && static_cast<int>(c->id) == id) return c->hwnd();
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
}

// ---- properties ----

BOOL SetPropA(HWND hWnd, LPCSTR name, HANDLE data) {
    Window* w = Require(hWnd);
    if (!w || !name) return FALSE;
    std::string key =
        IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name)) : Upper(name);
    w->props[key] = data;
    return TRUE;
}

HANDLE GetPropA(HWND hWnd, LPCSTR name) {
    Window* w = Find(hWnd);
    if (!w || !name) return nullptr;
    std::string key =
        IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name)) : Upper(name);
    auto it = w->props.find(key);
    return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemovePropA(HWND hWnd, LPCSTR name) {
    Window* w = Find(hWnd);
    if (!w || !name) return nullptr;
    std::string key =
        IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name)) : Upper(name);
    auto it = w->props.find(key);
    if (it == w->props.end()) return nullptr;
    HANDLE h = it->second;
    w->props.erase(it);
    return h;
}

} // namespace w95

namespace w95::user {

namespace {

void SilentFree(const std::shared_ptr<Window>& w) {
    auto children = w->children;
    for (auto& c : children)
        SilentFree(c);
    UserState& st = State();
    w->state = Window::State::Destroyed;
    if (st.capture == w->hwnd()) st.capture = nullptr;
    if (st.foreground == w->hwnd()) st.foreground = nullptr;
    UnlinkWindow(w.get());
    if (w->cls) --w->cls->windows;
    st.windows.erase(w->handle);
}

} // namespace

void ForgetProcess(DWORD process_id) {
    sim::Session& s = sim::RequireSession();
    if (!s.state().Find<UserState>()) return;
    UserState& st = State();
    for (std::size_t k = 0; k < st.hooks.size(); ++k) {
        for (auto& hk : st.hooks[k]) {
            sim::Thread* t = hk->thread ? s.FindThread(hk->thread) : nullptr;
            if (hk->installer_process == process_id ||
                (t && t->process() && t->process()->id() == process_id))
                hk->dead = true;
        }
        std::erase_if(st.hooks[k], [](const std::shared_ptr<Hook>& h) { return h->dead && h->calls == 0; });
    }
    std::vector<std::shared_ptr<Window>> gone;
    for (auto& [h, w] : st.windows)
        if (w->process == process_id && w.get() != Desktop() &&
            (!w->is_child() || !w->parent || w->parent->process != process_id))
            gone.push_back(w);
    for (auto& w : gone) {
        if (w->state == Window::State::Destroyed) continue;
        if (!w->is_child()) {
            sim::Process* p = s.FindProcess(process_id);
            s.transcript().Add("window.destroy", "\"" + w->cls->name + "\" \"" + w->text + "\" in " +
                                                     (p ? p->module_file_name() : std::string()));
        }
        SilentFree(w);
    }
    std::erase_if(st.classes, [&](const std::shared_ptr<WindowClass>& c) {
        return !c->system && c->process == process_id && c->windows == 0;
    });
}

} // namespace w95::user

namespace w95::user {

ATOM RegisterSystemClass(const WNDCLASSA& wc) {
    if (!wc.lpszClassName || IS_INTRESOURCE(wc.lpszClassName)) return 0;
    UserState& st = State();
    std::erase_if(st.classes, [&](const std::shared_ptr<WindowClass>& c) {
        return c->system && SameName(c->name, wc.lpszClassName) && c->windows == 0;
    });
    auto c = std::make_shared<WindowClass>();
    c->name = wc.lpszClassName;
    c->atom = st.next_atom++;
    c->style = wc.style;
    c->proc = wc.lpfnWndProc;
    c->cls_extra = wc.cbClsExtra;
    c->wnd_extra = wc.cbWndExtra;
    c->instance = wc.hInstance;
    c->icon = wc.hIcon;
    c->cursor = wc.hCursor;
    c->background = wc.hbrBackground;
    c->menu_name = wc.lpszMenuName;
    c->system = true;
    c->extra.assign(static_cast<std::size_t>(std::max(0, wc.cbClsExtra)), 0);
    st.classes.push_back(c);
    return c->atom;
}

} // namespace w95::user
