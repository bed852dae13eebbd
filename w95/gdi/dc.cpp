// Device contexts: memory DCs, window DCs made for the window system, their attributes, clipping, saving
// and restoring, and the capabilities of the display.
#include <algorithm>

#include "w95/gdi/internal.h"
#include "w95/kernel/kernel.h"
#include "w95/sim/session.h"

namespace w95 {
namespace gdi {

namespace {

void Unselect(const DcState& s) {
    for (HGDIOBJ h : {reinterpret_cast<HGDIOBJ>(s.pen), reinterpret_cast<HGDIOBJ>(s.brush),
                      reinterpret_cast<HGDIOBJ>(s.font), reinterpret_cast<HGDIOBJ>(s.bitmap),
                      reinterpret_cast<HGDIOBJ>(s.palette)})
        if (auto o = FindObject(h)) --o->selected;
}

void Reselect(const DcState& s) {
    for (HGDIOBJ h : {reinterpret_cast<HGDIOBJ>(s.pen), reinterpret_cast<HGDIOBJ>(s.brush),
                      reinterpret_cast<HGDIOBJ>(s.font), reinterpret_cast<HGDIOBJ>(s.bitmap),
                      reinterpret_cast<HGDIOBJ>(s.palette)})
        if (auto o = FindObject(h)) ++o->selected;
}

Dc* NewDc(bool memory) {
    GdiState& st = State();
    auto dc = std::make_unique<Dc>();
    dc->handle = st.next_dc++;
    dc->memory = memory;
    dc->s.pen = reinterpret_cast<HPEN>(st.stock[BLACK_PEN]);
    dc->s.brush = reinterpret_cast<HBRUSH>(st.stock[WHITE_BRUSH]);
    dc->s.font = reinterpret_cast<HFONT>(st.stock[SYSTEM_FONT]);
    dc->s.palette = reinterpret_cast<HPALETTE>(st.stock[DEFAULT_PALETTE]);
    if (memory) dc->s.bitmap = st.default_bitmap;
    Reselect(dc->s);
    if (sim::Session* s = sim::CurrentSession(); s && s->current_thread())
        dc->owner_thread = s->current_thread()->id();
    Dc* raw = dc.get();
    st.dcs[dc->handle] = std::move(dc);
    return raw;
}

void FreeDc(GdiState& st, ULONG handle) {
    auto it = st.dcs.find(handle);
    if (it == st.dcs.end()) return;
    Unselect(it->second->s);
    for (const DcState& saved : it->second->saved)
        Unselect(saved);
    st.dcs.erase(it);
}

} // namespace

Dc* FindDc(HDC h) {
    GdiState& st = State();
    auto it = st.dcs.find(HandleToUlong(h));
    return it == st.dcs.end() ? nullptr : it->second.get();
}

HDC CreateWindowDc(HWND hwnd, POINT origin, const Region& visible) {
    Dc* dc = NewDc(false);
    dc->hwnd = hwnd;
    dc->origin = origin;
    dc->visible = visible;
    return UlongToHandleOf<HDC>(dc->handle);
}

bool ReleaseWindowDc(HDC hdc) {
    GdiState& st = State();
    Dc* dc = FindDc(hdc);
    if (!dc || dc->memory) return false;
    FreeDc(st, dc->handle);
    return true;
}

Surface* Target(Dc& dc) {
    if (!dc.memory) return &State().screen;
    auto b = FindAs<Bitmap>(reinterpret_cast<HGDIOBJ>(dc.s.bitmap));
    return b ? &b->surface : nullptr;
}

Region EffectiveClip(Dc& dc) {
    Surface* t = Target(dc);
    if (!t) return Region();
    Region r = dc.memory ? Region(RECT{0, 0, t->width, t->height}) : dc.visible;
    r.Intersect(RECT{0, 0, t->width, t->height});
    if (dc.s.clip) {
        Region c = *dc.s.clip;
        c.Offset(dc.origin.x, dc.origin.y);
        r.Intersect(c);
    }
    return r;
}

} // namespace gdi

using namespace gdi;

HDC CreateCompatibleDC(HDC hdc) {
    if (hdc && !FindDc(hdc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return UlongToHandleOf<HDC>(NewDc(true)->handle);
}

BOOL DeleteDC(HDC hdc) {
    Dc* dc = FindDc(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    FreeDc(State(), dc->handle);
    return TRUE;
}

int SaveDC(HDC hdc) {
    Dc* dc = FindDc(hdc);
    if (!dc) return 0;
    dc->saved.push_back(dc->s);
    Reselect(dc->s);
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int n) {
    Dc* dc = FindDc(hdc);
    if (!dc) return FALSE;
    int count = static_cast<int>(dc->saved.size());
    if (n < 0) n = count + 1 + n;
    if (n < 1 || n > count) return FALSE;
    Unselect(dc->s);
    dc->s = dc->saved[static_cast<std::size_t>(n - 1)];
    for (int i = count - 1; i >= n; --i)
        Unselect(dc->saved[static_cast<std::size_t>(i)]);
    dc->saved.resize(static_cast<std::size_t>(n - 1));
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
    GdiState& st = State();
    int bits = st.color_bits;
    if (hdc) {
        Dc* dc = FindDc(hdc);
        if (!dc) return 0;
        if (dc->memory)
            if (Surface* t = Target(*dc); t && t->bits == 1) bits = 1;
    }
    switch (index) {
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZSIZE:
        return 208; // millimetres of a 640-pixel screen at 96 pixels per logical inch, as Windows reports
    case VERTSIZE:
        return 156;
    case HORZRES:
        return kScreenWidth;
    case VERTRES:
        return kScreenHeight;
    case BITSPIXEL:
        return bits;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 20 : -1;
    case RASTERCAPS:
        return bits == 8 ? RC_PALETTE : 0;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case SIZEPALETTE:
        return bits == 8 ? 256 : 0;
    case NUMRESERVED:
        return bits == 8 ? 20 : 0;
    default:
        return 0;
    }
}

#define W95_DC_ATTR(Set, Get, Type, field, bad)                                                              \
    Type Set(HDC hdc, Type v) {                                                                              \
        Dc* dc = FindDc(hdc);                                                                                \
        if (!dc) return bad;                                                                                 \
        Type old = dc->s.field;                                                                              \
        dc->s.field = v;                                                                                     \
        return old;                                                                                          \
    }                                                                                                        \
    Type Get(HDC hdc) {                                                                                      \
        Dc* dc = FindDc(hdc);                                                                                \
        return dc ? dc->s.field : bad;                                                                       \
    }
W95_DC_ATTR(SetTextColor, GetTextColor, COLORREF, text, CLR_INVALID)
W95_DC_ATTR(SetBkColor, GetBkColor, COLORREF, bk, CLR_INVALID)
#undef W95_DC_ATTR

int SetBkMode(HDC hdc, int mode) {
    Dc* dc = FindDc(hdc);
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int old = dc->s.bk_mode;
    dc->s.bk_mode = mode;
    return old;
}

int GetBkMode(HDC hdc) {
    Dc* dc = FindDc(hdc);
    return dc ? dc->s.bk_mode : 0;
}

int SetROP2(HDC hdc, int rop2) {
    Dc* dc = FindDc(hdc);
    if (!dc || rop2 < 1 || rop2 > 16) return 0;
    int old = dc->s.rop2;
    dc->s.rop2 = rop2;
    return old;
}

UINT SetTextAlign(HDC hdc, UINT align) {
    Dc* dc = FindDc(hdc);
    if (!dc) return GDI_ERROR;
    UINT old = dc->s.align;
    dc->s.align = align;
    return old;
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old) {
    Dc* dc = FindDc(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->s.viewport;
    dc->s.viewport = POINT{x, y};
    return TRUE;
}

BOOL GetViewportOrgEx(HDC hdc, LPPOINT pt) {
    Dc* dc = FindDc(hdc);
    if (!dc || !pt) return FALSE;
    *pt = dc->s.viewport;
    return TRUE;
}

BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old) {
    Dc* dc = FindDc(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->s.viewport;
    dc->s.viewport.x += x;
    dc->s.viewport.y += y;
    return TRUE;
}

int SelectClipRgn(HDC hdc, HRGN h) {
    Dc* dc = FindDc(hdc);
    if (!dc) return ERROR;
    if (!h) {
        dc->s.clip.reset();
        return SIMPLEREGION;
    }
    auto r = FindAs<RegionObject>(reinterpret_cast<HGDIOBJ>(h));
    if (!r) return ERROR;
    dc->s.clip = r->region; // region coordinates are device coordinates
    return dc->s.clip->Complexity();
}

namespace {
Region CurrentClipOrAll(Dc& dc) {
    if (dc.s.clip) return *dc.s.clip;
    return Region(RECT{-0x4000000, -0x4000000, 0x4000000, 0x4000000});
}
RECT ToDevice(const Dc& dc, int l, int t, int r, int b) {
    return RECT{l + dc.s.viewport.x, t + dc.s.viewport.y, r + dc.s.viewport.x, b + dc.s.viewport.y};
}
} // namespace

int IntersectClipRect(HDC hdc, int l, int t, int r, int b) {
    Dc* dc = FindDc(hdc);
    if (!dc) return ERROR;
    Region c = CurrentClipOrAll(*dc);
    c.Intersect(ToDevice(*dc, l, t, r, b));
    dc->s.clip = c;
    return c.Complexity();
}

int ExcludeClipRect(HDC hdc, int l, int t, int r, int b) {
    Dc* dc = FindDc(hdc);
    if (!dc) return ERROR;
    Region c = CurrentClipOrAll(*dc);
    c.Subtract(ToDevice(*dc, l, t, r, b));
    dc->s.clip = c;
    return c.Complexity();
}

int GetClipBox(HDC hdc, LPRECT out) {
    Dc* dc = FindDc(hdc);
    if (!dc || !out) return ERROR;
    Region r = EffectiveClip(*dc);
    *out = r.Box();
    int dx = dc->origin.x + dc->s.viewport.x, dy = dc->origin.y + dc->s.viewport.y;
    out->left -= dx;
    out->right -= dx;
    out->top -= dy;
    out->bottom -= dy;
    return r.Complexity();
}

BOOL GdiFlush() {
    return TRUE;
}

} // namespace w95
