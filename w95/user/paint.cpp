// Painting: update regions, WM_PAINT when a thread's queue is otherwise empty, BeginPaint/EndPaint,
// WM_ERASEBKGND with the class brush, window DCs, and DefWindowProcA's painting messages.
//
// What the screen needs is found by comparing the windows as they stand with the windows as last painted
// (position, visibility, z-order, text, style, activation): whatever changed is invalidated, and what a
// window uncovered is invalidated in the windows below it. So every change of a window reaches the
// screen without each call that changes a window having to remember to invalidate.
#include <algorithm>

#include "w95/gdi/internal.h"
#include "w95/user/controls.h"
#include "w95/user/paint.h"

namespace w95::user {

namespace {

struct Snapshot {
    RECT rect{};
    std::vector<ULONG> z; // the z-order position at every level, top-level first
    DWORD style = 0;
    DWORD ex_style = 0;
    std::string text;
    bool active = false;
    bool operator==(const Snapshot& o) const {
        return rect.left == o.rect.left && rect.top == o.rect.top && rect.right == o.rect.right &&
               rect.bottom == o.rect.bottom && z == o.z && style == o.style && ex_style == o.ex_style &&
               text == o.text && active == o.active;
    }
};

struct WindowPaint {
    gdi::Region update; // screen coordinates
    bool erase = false;
    bool frame = false;
    bool painted_once = false;
};

struct PaintState {
    std::map<ULONG, WindowPaint> windows;
    std::map<ULONG, Snapshot> shown; // the windows as last painted
    bool syncing = false;
};

PaintState& Paint() {
    return sim::RequireSession().Get<PaintState>();
}

bool ReallyVisible(const Window* w) {
    for (const Window* p = w; p && p != Desktop(); p = p->parent)
        if (!p->visible() || !p->alive() || (p->style & WS_MINIMIZE)) return false;
    return true;
}

// Every visible window in painting order: bottom of the z-order first, parents before their children.
void Collect(Window* parent, std::vector<Window*>& out) {
    for (auto it = parent->children.rbegin(); it != parent->children.rend(); ++it) {
        Window* w = it->get();
        if (!w->alive() || !w->visible() || (w->style & WS_MINIMIZE)) continue;
        out.push_back(w);
        Collect(w, out);
    }
}

Snapshot SnapshotOf(Window* w) {
    Snapshot s;
    s.rect = ScreenRect(*w);
    for (Window* c = w; c && c->parent; c = c->parent) {
        ULONG pos = 0;
        for (auto& sib : c->parent->children) {
            if (sib.get() == c) break;
            if (sib->alive() && sib->visible()) ++pos;
        }
        s.z.insert(s.z.begin(), pos);
    }
    s.style = w->style & ~(WS_TABSTOP | WS_GROUP);
    s.ex_style = w->ex_style;
    s.text = w->text;
    s.active = !w->is_child() && w->hwnd() == State().foreground;
    return s;
}

void PaintDesktop(const gdi::Region& area) {
    gdi::Surface& screen = gdi::State().screen;
    std::uint32_t px = gdi::SysPixel(COLOR_BACKGROUND);
    for (const RECT& r : area.rects()) {
        RECT i;
        if (!gdi::Intersect(r, RECT{0, 0, screen.width, screen.height}, &i)) continue;
        for (int y = i.top; y < i.bottom; ++y)
            std::fill(&screen.at(i.left, y), &screen.at(i.left, y) + (i.right - i.left), px);
    }
}

} // namespace

gdi::Region VisibleRegion(Window* w, bool client) {
    if (!w || !ReallyVisible(w)) return gdi::Region();
    if (w == Desktop()) return gdi::Region(RECT{0, 0, kScreenWidth, kScreenHeight});
    gdi::Region rg(client ? ScreenClientRect(*w) : ScreenRect(*w));
    if (client && (w->style & WS_CLIPCHILDREN))
        for (auto& c : w->children)
            if (c->alive() && c->visible()) rg.Subtract(ScreenRect(*c));
    for (Window* cur = w; cur->parent; cur = cur->parent) {
        Window* p = cur->parent;
        if (p != Desktop()) rg.Intersect(ScreenClientRect(*p));
        // Top-level windows never draw over the windows above them; child windows only with WS_CLIPSIBLINGS
        // (a group box lies above the controls inside it, which still draw).
        if (cur->is_child() && !(cur->style & WS_CLIPSIBLINGS)) continue;
        for (auto& sib : p->children) {
            if (sib.get() == cur) break;
            if (sib->alive() && sib->visible() && !(sib->style & WS_MINIMIZE)) rg.Subtract(ScreenRect(*sib));
        }
    }
    rg.Intersect(RECT{0, 0, kScreenWidth, kScreenHeight});
    return rg;
}

void InvalidateScreen(Window* w, const gdi::Region& area, bool erase, bool frame, bool children) {
    if (!w || !w->alive()) return;
    if (w == Desktop()) {
        PaintDesktop(area);
    } else {
        WindowPaint& p = Paint().windows[w->handle];
        gdi::Region client = area;
        client.Intersect(ScreenClientRect(*w));
        if (!client.empty()) {
            p.update.Union(client);
            if (erase) p.erase = true;
        }
        if (frame) {
            gdi::Region nc = area;
            nc.Intersect(ScreenRect(*w));
            nc.Subtract(ScreenClientRect(*w));
            if (!nc.empty()) p.frame = true;
        }
    }
    if (!children) return;
    for (auto& c : w->children) {
        if (!c->alive() || !c->visible()) continue;
        gdi::Region sub = area;
        sub.Intersect(ScreenRect(*c));
        if (!sub.empty()) InvalidateScreen(c.get(), sub, erase, true, true);
    }
}

void SyncScreen() {
    PaintState& ps = Paint();
    if (ps.syncing) return;
    ps.syncing = true;
    std::vector<Window*> now;
    Collect(Desktop(), now);
    std::map<ULONG, Snapshot> next;
    gdi::Region uncovered; // screen areas windows left
    std::vector<Window*> changed;
    for (Window* w : now) {
        Snapshot s = SnapshotOf(w);
        auto it = ps.shown.find(w->handle);
        if (it == ps.shown.end() || !(it->second == s)) {
            changed.push_back(w);
            if (it != ps.shown.end() && !EqualRect(&it->second.rect, &s.rect))
                uncovered.Union(it->second.rect);
        }
        next[w->handle] = std::move(s);
    }
    for (auto& [handle, s] : ps.shown)
        if (!next.count(handle)) uncovered.Union(s.rect);
    for (auto it = ps.windows.begin(); it != ps.windows.end();)
        it = next.count(it->first) ? std::next(it) : ps.windows.erase(it);
    ps.shown = std::move(next);
    // A changed window is repainted where it is seen; what windows left is repainted in what is below.
    for (Window* w : changed) {
        // A child whose parent changed is repainted with it.
        InvalidateScreen(w, gdi::Region(ScreenRect(*w)), true, true, false);
    }
    if (!uncovered.empty()) {
        PaintDesktop(uncovered);
        for (Window* w : now) {
            gdi::Region vis = VisibleRegion(w, false);
            vis.Intersect(uncovered);
            if (!vis.empty()) InvalidateScreen(w, vis, true, true, false);
        }
    }
    ps.syncing = false;
}

bool NeedsPaint(Window* w) {
    auto& m = Paint().windows;
    auto it = m.find(w->handle);
    return it != m.end() && (!it->second.update.empty() || it->second.frame) && ReallyVisible(w);
}

bool NextPaint(MSG* out, HWND filter, UINT min, UINT max) {
    if (!(min == 0 && max == 0) && !(WM_PAINT >= min && WM_PAINT <= max)) return false;
    SyncScreen();
    DWORD me = CurrentThreadId();
    std::vector<Window*> order;
    Collect(Desktop(), order);
    for (Window* w : order) {
        if (w->thread != me) continue;
        if (filter && w->hwnd() != filter && !IsChild(filter, w->hwnd())) continue;
        if (!NeedsPaint(w)) continue;
        *out = MSG{w->hwnd(), WM_PAINT, 0, 0, 0, POINT{0, 0}};
        return true;
    }
    return false;
}

bool PaintWaiting(HWND filter, UINT min, UINT max) {
    MSG m;
    return NextPaint(&m, filter, min, max);
}

// ---- DefWindowProcA's painting ----

LRESULT DefaultCtlColor(UINT msg, WPARAM wp) {
    HDC dc = reinterpret_cast<HDC>(wp);
    bool white = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(white ? COLOR_WINDOW : COLOR_3DFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(white ? COLOR_WINDOW : COLOR_3DFACE));
}

bool DefaultPaint(Window* w, UINT msg, WPARAM wp, LPARAM, LRESULT* result) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (BeginPaint(w->hwnd(), &ps)) EndPaint(w->hwnd(), &ps);
        *result = 0;
        return true;
    }
    case WM_ERASEBKGND: {
        HBRUSH b = w->cls ? w->cls->background : nullptr;
        *result = 0;
        if (!b) return true;
        RECT r;
        GetClientRect(w->hwnd(), &r);
        FillRect(reinterpret_cast<HDC>(wp), &r, b);
        *result = 1;
        return true;
    }
    case WM_NCPAINT:
        PaintNonClient(w);
        *result = 0;
        return true;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        *result = DefaultCtlColor(msg, wp);
        return true;
    default:
        return false;
    }
}

// The brush and colours a control paints its background and text with, asked of its parent.
HBRUSH ControlColors(HWND ctl, HDC dc, UINT msg) {
    HWND parent = GetParent(ctl);
    LRESULT r = 0;
    if (parent) r = SendMessageA(parent, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(ctl));
    if (!r) r = DefaultCtlColor(msg, reinterpret_cast<WPARAM>(dc));
    return reinterpret_cast<HBRUSH>(r);
}

} // namespace w95::user

namespace w95 {

using namespace user;

HDC GetDC(HWND hWnd) {
    if (!hWnd)
        return gdi::CreateWindowDc(nullptr, POINT{0, 0},
                                   gdi::Region(RECT{0, 0, kScreenWidth, kScreenHeight}));
    Window* w = Require(hWnd);
    if (!w) return nullptr;
    RECT c = ScreenClientRect(*w);
    return gdi::CreateWindowDc(hWnd, POINT{c.left, c.top}, VisibleRegion(w, true));
}

HDC GetWindowDC(HWND hWnd) {
    if (!hWnd) return GetDC(nullptr);
    Window* w = Require(hWnd);
    if (!w) return nullptr;
    RECT r = ScreenRect(*w);
    return gdi::CreateWindowDc(hWnd, POINT{r.left, r.top}, VisibleRegion(w, false));
}

int ReleaseDC(HWND, HDC hDC) {
    return gdi::ReleaseWindowDc(hDC) ? 1 : 0;
}

BOOL InvalidateRect(HWND hWnd, const RECT* rect, BOOL erase) {
    if (!hWnd) {
        // All windows, as Windows does for a null window.
        InvalidateScreen(Desktop(), gdi::Region(RECT{0, 0, kScreenWidth, kScreenHeight}), erase != 0, true,
                         true);
        return TRUE;
    }
    Window* w = Require(hWnd);
    if (!w) return FALSE;
    RECT c = ScreenClientRect(*w);
    RECT area = c;
    if (rect) {
        area = *rect;
        OffsetRect(&area, c.left, c.top);
        if (!IntersectRect(&area, &area, &c)) return TRUE;
    }
    InvalidateScreen(w, gdi::Region(area), erase != 0, false, !(w->style & WS_CLIPCHILDREN));
    return TRUE;
}

BOOL InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL erase) {
    if (!hRgn) return InvalidateRect(hWnd, nullptr, erase);
    Window* w = Require(hWnd);
    auto rgn = gdi::FindAs<gdi::RegionObject>(hRgn);
    if (!w || !rgn) return FALSE;
    RECT c = ScreenClientRect(*w);
    gdi::Region area = rgn->region;
    area.Offset(c.left, c.top);
    area.Intersect(c);
    InvalidateScreen(w, area, erase != 0, false, !(w->style & WS_CLIPCHILDREN));
    return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT* rect) {
    Window* w = Require(hWnd);
    if (!w) return FALSE;
    auto& m = Paint().windows;
    auto it = m.find(w->handle);
    if (it == m.end()) return TRUE;
    if (!rect) {
        it->second.update = gdi::Region();
        it->second.erase = false;
        return TRUE;
    }
    RECT c = ScreenClientRect(*w);
    RECT area = *rect;
    OffsetRect(&area, c.left, c.top);
    it->second.update.Subtract(area);
    return TRUE;
}

BOOL GetUpdateRect(HWND hWnd, LPRECT rect, BOOL) {
    Window* w = Require(hWnd);
    if (!w) return FALSE;
    SyncScreen();
    auto& m = Paint().windows;
    auto it = m.find(w->handle);
    RECT box{0, 0, 0, 0};
    if (it != m.end() && !it->second.update.empty()) {
        box = it->second.update.Box();
        RECT c = ScreenClientRect(*w);
        OffsetRect(&box, -c.left, -c.top);
    }
    if (rect) *rect = box;
    return IsRectEmpty(&box) ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND hWnd) {
    Window* w = Require(hWnd);
    if (!w) return FALSE;
    SyncScreen();
    if (NeedsPaint(w)) Send(w, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL RedrawWindow(HWND hWnd, const RECT* rect, HRGN rgn, UINT flags) {
    Window* w = hWnd ? Require(hWnd) : Desktop();
    if (!w) return FALSE;
    RECT c = w == Desktop() ? RECT{0, 0, kScreenWidth, kScreenHeight} : ScreenClientRect(*w);
    gdi::Region area(c);
    if (rect) {
        RECT r = *rect;
        OffsetRect(&r, c.left, c.top);
        area = gdi::Region(r);
    } else if (auto o = gdi::FindAs<gdi::RegionObject>(rgn)) {
        area = o->region;
        area.Offset(c.left, c.top);
    }
    if (flags & RDW_FRAME) area.Union(w == Desktop() ? c : ScreenRect(*w));
    bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
    if (flags & RDW_INVALIDATE)
        InvalidateScreen(w, area, (flags & RDW_ERASE) != 0, (flags & RDW_FRAME) != 0, children);
    if (flags & RDW_VALIDATE) {
        auto it = Paint().windows.find(w->handle);
        if (it != Paint().windows.end()) {
            it->second.update.Subtract(area);
            if (flags & RDW_NOFRAME) it->second.frame = false;
        }
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        std::vector<Window*> order{w};
        if (children) Collect(w, order);
        for (Window* x : order)
            if (x != Desktop() && x->thread == CurrentThreadId() && NeedsPaint(x)) Send(x, WM_PAINT, 0, 0);
    }
    return TRUE;
}

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT ps) {
    Window* w = Require(hWnd);
    if (!w || !ps) return nullptr;
    WindowPaint& p = Paint().windows[w->handle];
    if (p.frame) {
        p.frame = false;
        Send(w, WM_NCPAINT, 1, 0);
        if (!Find(hWnd)) return nullptr;
    }
    WindowPaint& again = Paint().windows[w->handle];
    gdi::Region update = again.update;
    bool erase = again.erase;
    again.update = gdi::Region();
    again.erase = false;
    RECT c = ScreenClientRect(*w);
    gdi::Region clip = VisibleRegion(w, true);
    clip.Intersect(update);
    HDC dc = gdi::CreateWindowDc(hWnd, POINT{c.left, c.top}, clip);
    *ps = PAINTSTRUCT{};
    ps->hdc = dc;
    ps->rcPaint = update.Box();
    OffsetRect(&ps->rcPaint, -c.left, -c.top);
    ps->fErase = TRUE;
    if (erase && !update.empty())
        ps->fErase = Send(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* ps) {
    if (!ps) return FALSE;
    gdi::ReleaseWindowDc(ps->hdc);
    return TRUE;
}

} // namespace w95
