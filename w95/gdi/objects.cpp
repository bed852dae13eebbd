// The session's GDI objects: handles, stock objects, system colours, pens, brushes, fonts, palettes, and
// selecting objects into device contexts.
#include <algorithm>
#include <cstring>

#include "w95/gdi/internal.h"
#include "w95/kernel/kernel.h"
#include "w95/sim/session.h"

namespace w95 {
namespace gdi {

namespace {

// The Windows 95 standard colour scheme, by COLOR_* index.
constexpr std::array<COLORREF, 25> kSysColors = {
    RGB(192, 192, 192), // COLOR_SCROLLBAR
    RGB(0, 128, 128),   // COLOR_BACKGROUND
    RGB(0, 0, 128),     // COLOR_ACTIVECAPTION
    RGB(128, 128, 128), // COLOR_INACTIVECAPTION
    RGB(192, 192, 192), // COLOR_MENU
    RGB(255, 255, 255), // COLOR_WINDOW
    RGB(0, 0, 0),       // COLOR_WINDOWFRAME
    RGB(0, 0, 0),       // COLOR_MENUTEXT
    RGB(0, 0, 0),       // COLOR_WINDOWTEXT
    RGB(255, 255, 255), // COLOR_CAPTIONTEXT
    RGB(192, 192, 192), // COLOR_ACTIVEBORDER
    RGB(192, 192, 192), // COLOR_INACTIVEBORDER
    RGB(128, 128, 128), // COLOR_APPWORKSPACE
    RGB(0, 0, 128),     // COLOR_HIGHLIGHT
    RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192), // COLOR_BTNFACE
    RGB(128, 128, 128), // COLOR_BTNSHADOW
    RGB(128, 128, 128), // COLOR_GRAYTEXT
    RGB(0, 0, 0),       // COLOR_BTNTEXT
    RGB(192, 192, 192), // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
    RGB(0, 0, 0),       // COLOR_3DDKSHADOW
    RGB(192, 192, 192), // COLOR_3DLIGHT
    RGB(0, 0, 0),       // COLOR_INFOTEXT
    RGB(255, 255, 225), // COLOR_INFOBK
};

std::shared_ptr<Font> MakeFont(int height, int weight, BYTE pitch, const char* face) {
    auto f = std::make_shared<Font>();
    f->lf.lfHeight = height;
    f->lf.lfWeight = weight;
    f->lf.lfCharSet = ANSI_CHARSET;
    f->lf.lfPitchAndFamily = pitch;
    std::strncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
    RealiseFont(*f);
    return f;
}

HGDIOBJ AddStock(GdiState& st, std::shared_ptr<Object> o) {
    o->stock = true;
    ULONG h = st.next_object++;
    st.objects[h] = std::move(o);
    return UlongToHandleOf<HGDIOBJ>(h);
}

} // namespace

GdiState::GdiState() {
    auto brush = [&](COLORREF c, UINT style = BS_SOLID) {
        auto b = std::make_shared<Brush>();
        b->style = style;
        b->color = c;
        return AddStock(*this, b);
    };
    auto pen = [&](COLORREF c, int style = PS_SOLID) {
        auto p = std::make_shared<Pen>();
        p->style = style;
        p->color = c;
        return AddStock(*this, p);
    };
    stock[WHITE_BRUSH] = brush(RGB(255, 255, 255));
    stock[LTGRAY_BRUSH] = brush(RGB(192, 192, 192));
    stock[GRAY_BRUSH] = brush(RGB(128, 128, 128));
    stock[DKGRAY_BRUSH] = brush(RGB(64, 64, 64));
    stock[BLACK_BRUSH] = brush(RGB(0, 0, 0));
    stock[NULL_BRUSH] = brush(0, BS_NULL);
    stock[WHITE_PEN] = pen(RGB(255, 255, 255));
    stock[BLACK_PEN] = pen(RGB(0, 0, 0));
    stock[NULL_PEN] = pen(0, PS_NULL);
    stock[OEM_FIXED_FONT] = AddStock(*this, MakeFont(12, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Terminal"));
    stock[ANSI_FIXED_FONT] = AddStock(*this, MakeFont(13, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier"));
    stock[ANSI_VAR_FONT] =
        AddStock(*this, MakeFont(13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif"));
    stock[SYSTEM_FONT] = AddStock(*this, MakeFont(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System"));
    stock[DEVICE_DEFAULT_FONT] = stock[SYSTEM_FONT];
    auto pal = std::make_shared<Palette>();
    for (int i = 0; i < 20; ++i) {
        // The twenty static colours of a palette display.
        static constexpr BYTE k[20][3] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
                                          {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
                                          {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164},
                                          {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                                          {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
        pal->entries.push_back(PALETTEENTRY{k[i][0], k[i][1], k[i][2], 0});
    }
    stock[DEFAULT_PALETTE] = AddStock(*this, pal);
    stock[SYSTEM_FIXED_FONT] = AddStock(*this, MakeFont(16, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Fixedsys"));
    stock[DEFAULT_GUI_FONT] =
        AddStock(*this, MakeFont(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif"));
    for (int i = 0; i < static_cast<int>(kSysColors.size()); ++i) {
        auto b = std::make_shared<Brush>();
        b->color = kSysColors[i];
        b->sys_color = i;
        sys_brushes[i] = reinterpret_cast<HBRUSH>(AddStock(*this, b));
    }
    auto mono = std::make_shared<Bitmap>();
    mono->surface = Surface(1, 1, 1, 0);
    default_bitmap = reinterpret_cast<HBITMAP>(AddStock(*this, mono));
    if (sim::Session* s = sim::CurrentSession())
        color_bits = static_cast<int>(s->machine().config().color_bits);
    screen = Surface(kScreenWidth, kScreenHeight, color_bits, ToPixel(kSysColors[COLOR_BACKGROUND]));
}

GdiState& State() {
    return sim::RequireSession().Get<GdiState>();
}

std::shared_ptr<Object> FindObject(HGDIOBJ h) {
    GdiState& st = State();
    auto it = st.objects.find(HandleToUlong(h));
    return it == st.objects.end() ? nullptr : it->second;
}

HGDIOBJ AddObject(std::shared_ptr<Object> o) {
    GdiState& st = State();
    ULONG h = st.next_object++;
    st.objects[h] = std::move(o);
    return UlongToHandleOf<HGDIOBJ>(h);
}

std::uint32_t SysPixel(int index) {
    return index >= 0 && index < static_cast<int>(kSysColors.size()) ? ToPixel(kSysColors[index]) : 0;
}

} // namespace gdi

using namespace gdi;

DWORD GetSysColor(int i) {
    return i >= 0 && i < static_cast<int>(kSysColors.size()) ? kSysColors[i] : 0;
}

HBRUSH GetSysColorBrush(int i) {
    return i >= 0 && i < static_cast<int>(kSysColors.size()) ? State().sys_brushes[i] : nullptr;
}

HGDIOBJ GetStockObject(int i) {
    GdiState& st = State();
    return i >= 0 && i < static_cast<int>(st.stock.size()) ? st.stock[i] : nullptr;
}

DWORD GetObjectType(HGDIOBJ h) {
    if (Dc* dc = FindDc(reinterpret_cast<HDC>(h))) return dc->memory ? OBJ_MEMDC : OBJ_DC;
    auto o = FindObject(h);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return o->type;
}

HPEN CreatePen(int style, int width, COLORREF color) {
    auto p = std::make_shared<Pen>();
    p->style = style;
    p->width = std::max(1, width);
    p->color = color & 0xFFFFFF;
    return reinterpret_cast<HPEN>(AddObject(p));
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
    if (!lp) return nullptr;
    return CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto b = std::make_shared<Brush>();
    b->color = color & 0xFFFFFF;
    return reinterpret_cast<HBRUSH>(AddObject(b));
}

HBRUSH CreatePatternBrush(HBITMAP hbm) {
    auto bm = FindAs<Bitmap>(hbm);
    if (!bm) return nullptr;
    if (bm->dib) DibToSurface(*bm);
    auto b = std::make_shared<Brush>();
    b->style = BS_PATTERN;
    b->pattern = std::make_shared<Surface>(bm->surface); // the brush keeps a copy, as Windows does
    b->pattern_mono = bm->surface.bits == 1;
    return reinterpret_cast<HBRUSH>(AddObject(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
    if (!lb) return nullptr;
    if (lb->lbStyle == BS_NULL) return reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    if (lb->lbStyle == BS_PATTERN) return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    // Hatched brushes are drawn solid in the hatch colour.
    return CreateSolidBrush(lb->lbColor);
}

HFONT CreateFontIndirectA(const LOGFONTA* lf) {
    if (!lf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto f = std::make_shared<Font>();
    f->lf = *lf;
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    RealiseFont(*f);
    return reinterpret_cast<HFONT>(AddObject(f));
}

HFONT CreateFontA(int h, int w, int esc, int orient, int weight, DWORD italic, DWORD underline, DWORD strike,
                  DWORD charset, DWORD outp, DWORD clipp, DWORD quality, DWORD pitch, LPCSTR face) {
    LOGFONTA lf{};
    lf.lfHeight = h;
    lf.lfWidth = w;
    lf.lfEscapement = esc;
    lf.lfOrientation = orient;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strike);
    lf.lfCharSet = static_cast<BYTE>(charset);
    lf.lfOutPrecision = static_cast<BYTE>(outp);
    lf.lfClipPrecision = static_cast<BYTE>(clipp);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitch);
    if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

HPALETTE CreatePalette(const LOGPALETTE* lp) {
    if (!lp || lp->palNumEntries == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto p = std::make_shared<Palette>();
    p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
    return reinterpret_cast<HPALETTE>(AddObject(p));
}

UINT GetPaletteEntries(HPALETTE h, UINT start, UINT count, PALETTEENTRY* out) {
    auto p = FindAs<Palette>(h);
    if (!p) return 0;
    if (!out) return static_cast<UINT>(p->entries.size());
    UINT n = 0;
    for (UINT i = start; i < p->entries.size() && n < count; ++i)
        out[n++] = p->entries[i];
    return n;
}

BOOL DeleteObject(HGDIOBJ h) {
    GdiState& st = State();
    auto it = st.objects.find(HandleToUlong(h));
    if (it == st.objects.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (it->second->stock) return TRUE;         // deleting a stock object is harmless
    if (it->second->selected > 0) return FALSE; // still selected into a device context
    st.objects.erase(it);
    return TRUE;
}

int GetObjectA(HANDLE h, int size, LPVOID out) {
    auto o = FindObject(reinterpret_cast<HGDIOBJ>(h));
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    auto give = [&](const void* data, int n) {
        if (!out) return n;
        int c = std::min(size, n);
        if (c <= 0) return 0;
        std::memcpy(out, data, static_cast<std::size_t>(c));
        return c;
    };
    switch (o->type) {
    case OBJ_PEN: {
        auto& p = static_cast<Pen&>(*o);
        LOGPEN lp{static_cast<UINT>(p.style), POINT{p.width, 0}, p.color};
        return give(&lp, sizeof lp);
    }
    case OBJ_BRUSH: {
        auto& b = static_cast<Brush&>(*o);
        LOGBRUSH lb{b.style, b.color, 0};
        return give(&lb, sizeof lb);
    }
    case OBJ_FONT:
        return give(&static_cast<Font&>(*o).lf, sizeof(LOGFONTA));
    case OBJ_PAL: {
        WORD n = static_cast<WORD>(static_cast<Palette&>(*o).entries.size());
        return give(&n, sizeof n);
    }
    case OBJ_BITMAP: {
        auto& b = static_cast<Bitmap&>(*o);
        DIBSECTION ds{};
        ds.dsBm.bmWidth = b.surface.width;
        ds.dsBm.bmHeight = b.surface.height;
        ds.dsBm.bmPlanes = 1;
        ds.dsBm.bmBitsPixel = static_cast<WORD>(b.dib ? b.dib_header.biBitCount : b.surface.bits);
        ds.dsBm.bmWidthBytes = ((b.surface.width * ds.dsBm.bmBitsPixel + 15) / 16) * 2;
        if (b.dib) {
            ds.dsBm.bmWidthBytes = ((b.surface.width * ds.dsBm.bmBitsPixel + 31) / 32) * 4;
            ds.dsBm.bmBits = b.dib_bits.data();
            ds.dsBmih = b.dib_header;
            if (size >= static_cast<int>(sizeof(DIBSECTION))) return give(&ds, sizeof ds);
        }
        return give(&ds.dsBm, sizeof(BITMAP));
    }
    default:
        return 0;
    }
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    Dc* dc = FindDc(hdc);
    auto o = FindObject(h);
    if (!dc || !o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto swap = [&](auto& slot) -> HGDIOBJ {
        HGDIOBJ old = reinterpret_cast<HGDIOBJ>(slot);
        if (auto prev = FindObject(old)) --prev->selected;
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(h);
        ++o->selected;
        return old;
    };
    switch (o->type) {
    case OBJ_PEN:
        return swap(dc->s.pen);
    case OBJ_BRUSH:
        return swap(dc->s.brush);
    case OBJ_FONT:
        return swap(dc->s.font);
    case OBJ_BITMAP: {
        if (!dc->memory) return nullptr; // only memory DCs take bitmaps
        auto& b = static_cast<Bitmap&>(*o);
        // A bitmap is selected into one memory DC at a time (a stock bitmap into any number).
        if (!o->stock && o->selected > 0 && HandleToUlong(dc->s.bitmap) != HandleToUlong(h)) return nullptr;
        if (b.surface.bits != 1 && b.surface.bits != State().color_bits && !b.dib) {
            // A colour bitmap of another depth than the display is still accepted; it draws as it is.
        }
        return swap(dc->s.bitmap);
    }
    case OBJ_REGION: {
        SelectClipRgn(hdc, reinterpret_cast<HRGN>(h));
        return reinterpret_cast<HGDIOBJ>(
            static_cast<ULONG_PTR>(static_cast<RegionObject&>(*o).region.Complexity()));
    }
    default:
        return nullptr;
    }
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    Dc* dc = FindDc(hdc);
    if (!dc) return nullptr;
    switch (type) {
    case OBJ_PEN:
        return reinterpret_cast<HGDIOBJ>(dc->s.pen);
    case OBJ_BRUSH:
        return reinterpret_cast<HGDIOBJ>(dc->s.brush);
    case OBJ_FONT:
        return reinterpret_cast<HGDIOBJ>(dc->s.font);
    case OBJ_BITMAP:
        return reinterpret_cast<HGDIOBJ>(dc->s.bitmap);
    case OBJ_PAL:
        return reinterpret_cast<HGDIOBJ>(dc->s.palette);
    default:
        return nullptr;
    }
}

HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL) {
    Dc* dc = FindDc(hdc);
    auto p = FindAs<Palette>(pal);
    if (!dc || !p) return nullptr;
    HPALETTE old = dc->s.palette;
    if (auto prev = FindObject(reinterpret_cast<HGDIOBJ>(old))) --prev->selected;
    ++p->selected;
    dc->s.palette = pal;
    return old;
}

UINT RealizePalette(HDC hdc) {
    Dc* dc = FindDc(hdc);
    if (!dc) return GDI_ERROR;
    auto p = FindAs<Palette>(reinterpret_cast<HGDIOBJ>(dc->s.palette));
    // Pixels are kept in full colour, so realising maps every entry; the count is what a palette display
    // would report as newly mapped (none on a display without a palette).
    if (!p || State().color_bits > 8) return 0;
    return static_cast<UINT>(std::min<std::size_t>(p->entries.size(), 236));
}

} // namespace w95
