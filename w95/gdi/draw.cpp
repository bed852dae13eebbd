// Drawing: rectangles, lines, shapes, pixels, pattern blits, the three-dimensional edges and frame
// controls of the Windows 95 look, and focus rectangles.
#include <algorithm>
#include <cstdlib>

#include "w95/gdi/internal.h"
#include "w95/kernel/kernel.h"

namespace w95 {
namespace gdi {

Canvas::Canvas(HDC hdc) {
    dc_ = FindDc(hdc);
    if (!dc_) {
        SetLastError(ERROR_INVALID_HANDLE);
        return;
    }
    surface_ = Target(*dc_);
    if (!surface_) return;
    if (dc_->memory) {
        auto b = FindAs<Bitmap>(reinterpret_cast<HGDIOBJ>(dc_->s.bitmap));
        if (b && b->dib) {
            dib_ = b.get();
            DibToSurface(*dib_);
        }
    }
    clip_ = EffectiveClip(*dc_);
    dx_ = dc_->origin.x + dc_->s.viewport.x;
    dy_ = dc_->origin.y + dc_->s.viewport.y;
}

Canvas::~Canvas() {
    if (dib_) SurfaceToDib(*dib_);
}

void Canvas::Fill(const RECT& r, std::uint32_t px) {
    Each(r, [px](std::uint32_t& p, int, int) { p = px; });
}

void Canvas::FillBrush(const RECT& r, const Brush& b) {
    if (b.style == BS_NULL) return;
    if (b.style == BS_PATTERN && b.pattern && b.pattern->width > 0 && b.pattern->height > 0) {
        const Surface& pat = *b.pattern;
        std::uint32_t fg = ToPixel(dc_->s.text), bg = ToPixel(dc_->s.bk);
        bool mono = b.pattern_mono;
        int ox = dx_, oy = dy_;
        Each(r, [&](std::uint32_t& p, int x, int y) {
            std::uint32_t v = pat.at((x + ox) % pat.width, (y + oy) % pat.height);
            p = mono ? (v ? bg : fg) : v;
        });
        return;
    }
    Fill(r, ToPixel(b.sys_color >= 0 ? GetSysColor(b.sys_color) : b.color));
}

void Canvas::Plot(int x, int y, std::uint32_t px) {
    Each(RECT{x, y, x + 1, y + 1}, [px](std::uint32_t& p, int, int) { p = px; });
}

void Canvas::PlotRop2(int x, int y, std::uint32_t pen, int rop2) {
    Each(RECT{x, y, x + 1, y + 1}, [&](std::uint32_t& p, int, int) {
        switch (rop2) {
        case R2_BLACK:
            p = 0;
            break;
        case R2_WHITE:
            p = 0xFFFFFF;
            break;
        case R2_NOT:
            p = ~p & 0xFFFFFF;
            break;
        case R2_XORPEN:
            p = (p ^ pen) & 0xFFFFFF;
            break;
        case R2_NOP:
            break;
        default:
            p = pen;
            break;
        }
    });
}

namespace {

std::shared_ptr<Brush> BrushOf(HBRUSH h) {
    // A brush may also be given as a system colour index plus one, as in a window class.
    ULONG v = HandleToUlong(h);
    if (v >= 1 && v <= 25) return FindAs<Brush>(GetSysColorBrush(static_cast<int>(v - 1)));
    return FindAs<Brush>(reinterpret_cast<HGDIOBJ>(h));
}

// One-pixel lines of a pen; the end point is left out, as Windows draws lines.
void PenLine(Canvas& c, const Pen& pen, int x0, int y0, int x1, int y1) {
    if (pen.style == PS_NULL) return;
    std::uint32_t px = ToPixel(pen.color);
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    int w = pen.style == PS_SOLID || pen.style == PS_INSIDEFRAME ? pen.width : 1;
    int half = (w - 1) / 2;
    int step = 0;
    while (x0 != x1 || y0 != y1) {
        bool on = pen.style == PS_DOT ? (step % 2 == 0) : pen.style == PS_DASH ? (step % 8 < 6) : true;
        if (on) {
            if (w == 1)
                c.PlotRop2(x0, y0, px, c.dc().s.rop2);
            else
                for (int yy = 0; yy < w; ++yy)
                    for (int xx = 0; xx < w; ++xx)
                        c.PlotRop2(x0 - half + xx, y0 - half + yy, px, c.dc().s.rop2);
        }
        ++step;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

std::shared_ptr<Pen> CurrentPen(Dc& dc) {
    auto p = FindAs<Pen>(reinterpret_cast<HGDIOBJ>(dc.s.pen));
    return p ? p : FindAs<Pen>(GetStockObject(BLACK_PEN));
}

std::shared_ptr<Brush> CurrentBrush(Dc& dc) {
    auto b = FindAs<Brush>(reinterpret_cast<HGDIOBJ>(dc.s.brush));
    return b ? b : FindAs<Brush>(GetStockObject(NULL_BRUSH));
}

void HLine(Canvas& c, int x0, int x1, int y, std::uint32_t px) {
    c.Fill(RECT{x0, y, x1, y + 1}, px);
}
void VLine(Canvas& c, int x, int y0, int y1, std::uint32_t px) {
    c.Fill(RECT{x, y0, x + 1, y1}, px);
}

// A two-colour frame one pixel wide: top and left in `tl`, bottom and right in `br`.
void Frame2(Canvas& c, const RECT& r, int tl, int br, UINT flags) {
    if (r.left >= r.right || r.top >= r.bottom) return;
    if (tl >= 0) {
        if (flags & BF_TOP) HLine(c, r.left, r.right, r.top, SysPixel(tl));
        if (flags & BF_LEFT) VLine(c, r.left, r.top, r.bottom, SysPixel(tl));
    }
    if (br >= 0) {
        if (flags & BF_BOTTOM) HLine(c, r.left, r.right, r.bottom - 1, SysPixel(br));
        if (flags & BF_RIGHT) VLine(c, r.right - 1, r.top, r.bottom, SysPixel(br));
    }
}

void Shrink(RECT& r, UINT flags) {
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_RIGHT) --r.right;
    if (flags & BF_BOTTOM) --r.bottom;
}

// Pixel art: each character a colour ('.' none).
void Art(Canvas& c, int x, int y, std::initializer_list<const char*> rows, int (*colour)(char)) {
    int yy = y;
    for (const char* row : rows) {
        for (int xx = 0; row[xx]; ++xx) {
            int idx = colour(row[xx]);
            if (idx >= 0) c.Plot(x + xx, yy, SysPixel(idx));
        }
        ++yy;
    }
}

int ArtColour(char ch) {
    switch (ch) {
    case 'S':
        return COLOR_BTNSHADOW;
    case 'D':
        return COLOR_3DDKSHADOW;
    case 'H':
        return COLOR_BTNHIGHLIGHT;
    case 'L':
        return COLOR_3DLIGHT;
    case 'W':
        return COLOR_WINDOW;
    case 'F':
        return COLOR_BTNFACE;
    case '#':
        return COLOR_BTNTEXT;
    case 'G':
        return COLOR_GRAYTEXT;
    default:
        return -1;
    }
}

// Glyph art centred in a rectangle; '#' in the given colour, greyed out with an embossed highlight.
void CentredGlyph(Canvas& c, const RECT& r, std::initializer_list<const char*> rows, bool grey, int dx = 0,
                  int dy = 0) {
    int h = static_cast<int>(rows.size());
    int w = 0;
    for (const char* row : rows)
        w = std::max(w, static_cast<int>(std::char_traits<char>::length(row)));
    int x = r.left + (r.right - r.left - w) / 2 + dx;
    int y = r.top + (r.bottom - r.top - h) / 2 + dy;
    if (grey) Art(c, x + 1, y + 1, rows, [](char ch) { return ch == '#' ? COLOR_BTNHIGHLIGHT : -1; });
    Art(c, x, y, rows, grey ? +[](char ch) { return ch == '#' ? COLOR_BTNSHADOW : -1; } : ArtColour);
}

} // namespace
} // namespace gdi

using namespace gdi;

int FillRect(HDC hdc, const RECT* r, HBRUSH hbr) {
    auto b = BrushOf(hbr);
    if (!r || !b) return 0;
    Canvas c(hdc);
    if (!c.ok()) return 0;
    c.FillBrush(*r, *b);
    return 1;
}

BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH hbr) {
    auto b = BrushOf(hbr);
    auto region = FindAs<RegionObject>(reinterpret_cast<HGDIOBJ>(rgn));
    if (!b || !region) return FALSE;
    Canvas c(hdc);
    if (!c.ok()) return FALSE;
    for (RECT r : region->region.rects()) {
        // Region coordinates are device coordinates.
        r.left -= c.dc().s.viewport.x;
        r.right -= c.dc().s.viewport.x;
        r.top -= c.dc().s.viewport.y;
        r.bottom -= c.dc().s.viewport.y;
        c.FillBrush(r, *b);
    }
    return TRUE;
}

int FrameRect(HDC hdc, const RECT* r, HBRUSH hbr) {
    auto b = BrushOf(hbr);
    if (!r || !b) return 0;
    if (r->left >= r->right || r->top >= r->bottom) return 0;
    Canvas c(hdc);
    if (!c.ok()) return 0;
    c.FillBrush(RECT{r->left, r->top, r->right, r->top + 1}, *b);
    c.FillBrush(RECT{r->left, r->bottom - 1, r->right, r->bottom}, *b);
    c.FillBrush(RECT{r->left, r->top, r->left + 1, r->bottom}, *b);
    c.FillBrush(RECT{r->right - 1, r->top, r->right, r->bottom}, *b);
    return 1;
}

BOOL InvertRect(HDC hdc, const RECT* r) {
    if (!r) return FALSE;
    Canvas c(hdc);
    if (!c.ok()) return FALSE;
    c.Each(*r, [](std::uint32_t& p, int, int) { p = ~p & 0xFFFFFF; });
    return TRUE;
}

BOOL Rectangle(HDC hdc, int l, int t, int r, int b) {
    Canvas c(hdc);
    if (!c.ok()) return FALSE;
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    auto pen = CurrentPen(c.dc());
    auto brush = CurrentBrush(c.dc());
    int inset = pen->style == PS_NULL ? 0 : pen->width;
    c.FillBrush(RECT{l + inset, t + inset, r - inset, b - inset}, *brush);
    if (pen->style != PS_NULL) {
        PenLine(c, *pen, l, t, r - 1, t);
        PenLine(c, *pen, r - 1, t, r - 1, b - 1);
        PenLine(c, *pen, r - 1, b - 1, l, b - 1);
        PenLine(c, *pen, l, b - 1, l, t);
    }
    return TRUE;
}

BOOL Ellipse(HDC hdc, int l, int t, int r, int b) {
    Canvas c(hdc);
    if (!c.ok()) return FALSE;
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    auto pen = CurrentPen(c.dc());
    auto brush = CurrentBrush(c.dc());
    double cx = (l + r - 1) / 2.0, cy = (t + b - 1) / 2.0, rx = (r - l) / 2.0, ry = (b - t) / 2.0;
    if (rx <= 0 || ry <= 0) return TRUE;
    std::uint32_t pen_px = ToPixel(pen->color);
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x) {
            double nx = (x - cx) / rx, ny = (y - cy) / ry;
            double d = nx * nx + ny * ny;
            if (d > 1.0) continue;
            double ix = (x - cx) / std::max(0.5, rx - 1), iy = (y - cy) / std::max(0.5, ry - 1);
            bool edge = ix * ix + iy * iy > 1.0;
            if (edge && pen->style != PS_NULL)
                c.Plot(x, y, pen_px);
            else if (brush->style != BS_NULL)
                c.FillBrush(RECT{x, y, x + 1, y + 1}, *brush);
        }
    return TRUE;
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
    Dc* dc = FindDc(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->s.pos;
    dc->s.pos = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    Canvas c(hdc);
    if (!c.ok()) return FALSE;
    PenLine(c, *CurrentPen(c.dc()), c.dc().s.pos.x, c.dc().s.pos.y, x, y);
    c.dc().s.pos = POINT{x, y};
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* pts, int n) {
    if (!pts || n < 2) return FALSE;
    Canvas c(hdc);
    if (!c.ok()) return FALSE;
    auto pen = CurrentPen(c.dc());
    for (int i = 1; i < n; ++i)
        PenLine(c, *pen, pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y);
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* pts, int n) {
    if (!pts || n < 2) return FALSE;
    Canvas c(hdc);
    if (!c.ok()) return FALSE;
    auto brush = CurrentBrush(c.dc());
    if (brush->style != BS_NULL) {
        // Even-odd scan-line fill through pixel centres.
        int y0 = pts[0].y, y1 = pts[0].y;
        for (int i = 0; i < n; ++i) {
            y0 = std::min(y0, static_cast<int>(pts[i].y));
            y1 = std::max(y1, static_cast<int>(pts[i].y));
        }
        for (int y = y0; y < y1; ++y) {
            double sy = y + 0.5;
            std::vector<double> xs;
            for (int i = 0; i < n; ++i) {
                POINT a = pts[i], b = pts[(i + 1) % n];
                if ((a.y <= sy) != (b.y <= sy))
                    xs.push_back(a.x + (sy - a.y) * (b.x - a.x) / double(b.y - a.y));
            }
            std::sort(xs.begin(), xs.end());
            for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
                int xa = static_cast<int>(xs[k] + 0.5), xb = static_cast<int>(xs[k + 1] + 0.5);
                c.FillBrush(RECT{xa, y, xb, y + 1}, *brush);
            }
        }
    }
    auto pen = CurrentPen(c.dc());
    for (int i = 0; i < n; ++i)
        PenLine(c, *pen, pts[i].x, pts[i].y, pts[(i + 1) % n].x, pts[(i + 1) % n].y);
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    Canvas c(hdc);
    if (!c.ok()) return CLR_INVALID;
    bool inside = false;
    c.Each(RECT{x, y, x + 1, y + 1}, [&](std::uint32_t& p, int, int) {
        p = ToPixel(color);
        inside = true;
    });
    return inside ? (color & 0xFFFFFF) : CLR_INVALID;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    Canvas c(hdc);
    if (!c.ok()) return CLR_INVALID;
    COLORREF out = CLR_INVALID;
    c.Each(RECT{x, y, x + 1, y + 1}, [&](std::uint32_t& p, int, int) { out = ToColor(p); });
    return out;
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
    Canvas c(hdc);
    if (!c.ok()) return FALSE;
    RECT r{std::min(x, x + w), std::min(y, y + h), std::max(x, x + w), std::max(y, y + h)};
    switch (rop) {
    case BLACKNESS:
        c.Fill(r, 0);
        return TRUE;
    case WHITENESS:
        c.Fill(r, 0xFFFFFF);
        return TRUE;
    case DSTINVERT:
        c.Each(r, [](std::uint32_t& p, int, int) { p = ~p & 0xFFFFFF; });
        return TRUE;
    case PATCOPY:
        c.FillBrush(r, *CurrentBrush(c.dc()));
        return TRUE;
    case PATINVERT: {
        Surface tmp(r.right - r.left, r.bottom - r.top, 24);
        auto brush = CurrentBrush(c.dc());
        c.Each(r, [&](std::uint32_t& p, int px, int py) {
            std::uint32_t before = p;
            c.FillBrush(RECT{px, py, px + 1, py + 1}, *brush);
            p ^= before;
        });
        return TRUE;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}

BOOL DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT flags) {
    if (!qrc) return FALSE;
    Canvas c(hdc);
    if (!c.ok()) return FALSE;
    RECT r = *qrc;
    UINT sides = flags & BF_RECT;
    int outer_tl = -1, outer_br = -1, inner_tl = -1, inner_br = -1;
    if (flags & BF_MONO) {
        outer_tl = outer_br = COLOR_WINDOWFRAME;
    } else if (flags & BF_FLAT) {
        outer_tl = outer_br = COLOR_BTNSHADOW;
        if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) inner_tl = inner_br = COLOR_BTNFACE;
    } else {
        bool soft = (flags & BF_SOFT) != 0;
        if (edge & BDR_RAISEDOUTER) {
            outer_tl = soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT;
            outer_br = COLOR_3DDKSHADOW;
        } else if (edge & BDR_SUNKENOUTER) {
            outer_tl = soft ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW;
            outer_br = COLOR_BTNHIGHLIGHT;
        }
        if (edge & BDR_RAISEDINNER) {
            inner_tl = soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT;
            inner_br = COLOR_BTNSHADOW;
        } else if (edge & BDR_SUNKENINNER) {
            inner_tl = soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW;
            inner_br = COLOR_3DLIGHT;
        }
    }
    if (outer_tl >= 0 || outer_br >= 0) {
        Frame2(c, r, outer_tl, outer_br, sides);
        Shrink(r, sides);
    }
    if (inner_tl >= 0 || inner_br >= 0) {
        Frame2(c, r, inner_tl, inner_br, sides);
        Shrink(r, sides);
    }
    if (flags & BF_MIDDLE) c.Fill(r, SysPixel(COLOR_BTNFACE));
    if (flags & BF_ADJUST) *qrc = r;
    return TRUE;
}

BOOL DrawFrameControl(HDC hdc, LPRECT lprc, UINT type, UINT state) {
    if (!lprc) return FALSE;
    RECT r = *lprc;
    bool pushed = (state & DFCS_PUSHED) != 0;
    bool inactive = (state & DFCS_INACTIVE) != 0;
    auto button = [&](RECT b) {
        if (pushed) {
            DrawEdge(hdc, &b, BDR_SUNKENOUTER, BF_RECT | BF_FLAT | BF_MIDDLE);
            Canvas c(hdc);
            Frame2(c, b, COLOR_3DDKSHADOW, COLOR_3DDKSHADOW, BF_RECT);
            InflateRect(&b, -1, -1);
            Frame2(c, b, COLOR_BTNSHADOW, COLOR_BTNSHADOW, BF_RECT);
        } else {
            DrawEdge(hdc, &b, EDGE_RAISED, BF_RECT | BF_SOFT | BF_MIDDLE);
        }
    };
    int off = pushed ? 1 : 0;
    switch (type) {
    case DFC_BUTTON: {
        UINT kind = state & 0x1F;
        if (kind == DFCS_BUTTONPUSH) {
            button(r);
            return TRUE;
        }
        Canvas c(hdc);
        if (!c.ok()) return FALSE;
        if (kind == DFCS_BUTTONRADIO) {
            int x = r.left + (r.right - r.left - 12) / 2, y = r.top + (r.bottom - r.top - 12) / 2;
            auto fill = inactive || pushed
                            ? +[](char ch) { return ch == 'W' ? COLOR_BTNFACE : ArtColour(ch); }
                            : ArtColour;
            Art(c, x, y,
                {"....SSSS....", "..SSDDDDSS..", ".SDDWWWWDDH.", ".SDWWWWWWLH.", "SDWWWWWWWWLH",
                 "SDWWWWWWWWLH", "SDWWWWWWWWLH", "SDWWWWWWWWLH", ".SDWWWWWWLH.", ".HLLWWWWLLH.",
                 "..HHLLLLHH..", "....HHHH...."},
                fill);
            if (state & DFCS_CHECKED)
                Art(
                    c, x + 4, y + 4, {".##.", "####", "####", ".##."},
                    inactive ? +[](char ch) { return ch == '#' ? COLOR_GRAYTEXT : -1; }
                             : +[](char ch) { return ch == '#' ? COLOR_WINDOWTEXT : -1; });
            return TRUE;
        }
        // Check box: a sunken 13x13 square.
        RECT b{r.left + (r.right - r.left - 13) / 2, r.top + (r.bottom - r.top - 13) / 2, 0, 0};
        b.right = b.left + 13;
        b.bottom = b.top + 13;
        Frame2(c, b, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, BF_RECT);
        Shrink(b, BF_RECT);
        Frame2(c, b, COLOR_3DDKSHADOW, COLOR_3DLIGHT, BF_RECT);
        Shrink(b, BF_RECT);
        c.Fill(b, SysPixel(inactive || pushed ? COLOR_BTNFACE : COLOR_WINDOW));
        if (state & DFCS_CHECKED)
            Art(
                c, b.left + 1, b.top + 1,
                {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."},
                inactive ? +[](char ch) { return ch == '#' ? COLOR_GRAYTEXT : -1; }
                         : +[](char ch) { return ch == '#' ? COLOR_WINDOWTEXT : -1; });
        return TRUE;
    }
    case DFC_CAPTION: {
        button(r);
        Canvas c(hdc);
        if (!c.ok()) return FALSE;
        switch (state & 0xFF) {
        case DFCS_CAPTIONCLOSE:
            CentredGlyph(c, r,
                         {"##....##", ".##..##.", "..####..", "...##...", "..####..", ".##..##.", "##....##"},
                         inactive, off, off);
            break;
        case DFCS_CAPTIONMIN:
            CentredGlyph(c, r, {"......", "......", "......", "......", "......", "######", "######"},
                         inactive, off, off);
            break;
        case DFCS_CAPTIONMAX:
            CentredGlyph(c, r,
                         {"#########", "#########", "#.......#", "#.......#", "#.......#", "#.......#",
                          "#.......#", "#########"},
                         inactive, off, off);
            break;
        default:
            CentredGlyph(c, r,
                         {"..######", "..######", "..#....#", "######.#", "######.#", "#....###", "#....#..",
                          "#....#..", "######.."},
                         inactive, off, off);
            break;
        }
        return TRUE;
    }
    case DFC_SCROLL: {
        button(r);
        Canvas c(hdc);
        if (!c.ok()) return FALSE;
        switch (state & 0xFF) {
        case DFCS_SCROLLUP:
            CentredGlyph(c, r, {"...#...", "..###..", ".#####.", "#######"}, inactive, off, off);
            break;
        case DFCS_SCROLLLEFT:
            CentredGlyph(c, r, {"...#", "..##", ".###", "####", ".###", "..##", "...#"}, inactive, off, off);
            break;
        case DFCS_SCROLLRIGHT:
            CentredGlyph(c, r, {"#...", "##..", "###.", "####", "###.", "##..", "#..."}, inactive, off, off);
            break;
        default: // down, and the combo box's arrow
            CentredGlyph(c, r, {"#######", ".#####.", "..###..", "...#..."}, inactive, off, off);
            break;
        }
        return TRUE;
    }
    case DFC_MENU: {
        Canvas c(hdc);
        if (!c.ok()) return FALSE;
        CentredGlyph(c, r, {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."},
                     inactive);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

BOOL DrawFocusRect(HDC hdc, const RECT* r) {
    if (!r || r->left >= r->right || r->top >= r->bottom) return FALSE;
    Canvas c(hdc);
    if (!c.ok()) return FALSE;
    // Every other pixel inverted, so that drawing it twice takes it away.
    auto dot = [&](int x, int y) {
        if (((x - r->left) + (y - r->top)) % 2 == 0)
            c.Each(RECT{x, y, x + 1, y + 1}, [](std::uint32_t& p, int, int) { p = ~p & 0xFFFFFF; });
    };
    for (int x = r->left; x < r->right; ++x) {
        dot(x, r->top);
        if (r->bottom - 1 != r->top) dot(x, r->bottom - 1);
    }
    for (int y = r->top + 1; y < r->bottom - 1; ++y) {
        dot(r->left, y);
        if (r->right - 1 != r->left) dot(r->right - 1, y);
    }
    return TRUE;
}

} // namespace w95
