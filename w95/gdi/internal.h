// Inside GDI: pixel surfaces, rectangle-list regions, the objects behind GDI handles and device contexts.
// The window system (w95/user) uses this to make device contexts for windows and to paint the screen;
// system code uses w95/gdi/gdi.h.
//
// Pixels are kept as 0x00RRGGBB words whatever the depth a bitmap reports; a monochrome bitmap holds only
// black and white. The session's GdiState owns every object by handle value; handles are never reused, so
// a stale handle fails cleanly.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "w95/gdi/gdi.h"

namespace w95::gdi {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

// COLORREF (0x00BBGGRR) <-> pixel (0x00RRGGBB).
inline constexpr std::uint32_t ToPixel(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline constexpr COLORREF ToColor(std::uint32_t p) {
    return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

struct Surface {
    int width = 0;
    int height = 0;
    int bits = 24; // the depth the bitmap reports (1 for monochrome)
    std::vector<std::uint32_t> px;

    Surface() = default;
    Surface(int w, int h, int b, std::uint32_t fill = 0)
        : width(w), height(h), bits(b), px(std::size_t(w) * h, fill) {}
    std::uint32_t& at(int x, int y) { return px[std::size_t(y) * width + x]; }
    std::uint32_t at(int x, int y) const { return px[std::size_t(y) * width + x]; }
};

// A region as disjoint rectangles.
class Region {
public:
    Region() = default;
    explicit Region(const RECT& r) {
        if (r.left < r.right && r.top < r.bottom) rects_.push_back(r);
    }
    const std::vector<RECT>& rects() const { return rects_; }
    bool empty() const { return rects_.empty(); }
    RECT Box() const;
    void Intersect(const RECT& r);
    void Intersect(const Region& o);
    void Subtract(const RECT& r);
    void Subtract(const Region& o);
    void Union(const RECT& r);
    void Union(const Region& o);
    void Offset(int dx, int dy);
    bool Contains(int x, int y) const;
    bool Overlaps(const RECT& r) const;
    int Complexity() const {
        return rects_.empty() ? NULLREGION : rects_.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
    }

private:
    std::vector<RECT> rects_;
};

bool Intersect(const RECT& a, const RECT& b, RECT* out);

// ---- objects ----

struct Object {
    explicit Object(DWORD t) : type(t) {}
    virtual ~Object() = default;
    DWORD type; // OBJ_*
    bool stock = false;
    int selected = 0; // device contexts it is selected into
};

struct Pen : Object {
    Pen() : Object(OBJ_PEN) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct Brush : Object {
    Brush() : Object(OBJ_BRUSH) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
    std::shared_ptr<Surface> pattern; // BS_PATTERN: 8x8 (or the bitmap's size)
    bool pattern_mono = false;
    int sys_color = -1; // GetSysColorBrush
};

struct Font : Object {
    Font() : Object(OBJ_FONT) {}
    LOGFONTA lf{};
    // As realised from the built-in faces.
    int scale = 1;
    bool bold = false;
    bool fixed = false;
    int cell = 13; // cell height in pixels before scaling
    std::string face;
};

struct Bitmap : Object {
    Bitmap() : Object(OBJ_BITMAP) {}
    Surface surface;
    // A DIB section keeps its bits in the caller-visible layout; pixels and bits are brought into step
    // before and after every drawing call that touches it.
    bool dib = false;
    BITMAPINFOHEADER dib_header{};
    std::vector<RGBQUAD> dib_colors;
    std::vector<BYTE> dib_bits;
};

// An icon: a picture and its mask (white where the screen shows through), drawn AND-mask then XOR.
struct Icon : Object {
    Icon() : Object(0) {}
    Surface color;
    Surface mask;
};

struct RegionObject : Object {
    RegionObject() : Object(OBJ_REGION) {}
    Region region;
};

struct Palette : Object {
    Palette() : Object(OBJ_PAL) {}
    std::vector<PALETTEENTRY> entries;
};

// ---- device contexts ----

struct DcState {
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr; // memory DCs
    HPALETTE palette = nullptr;
    COLORREF text = 0;
    COLORREF bk = 0xFFFFFF;
    int bk_mode = OPAQUE;
    int rop2 = R2_COPYPEN;
    UINT align = TA_LEFT | TA_TOP;
    POINT pos{0, 0};
    POINT viewport{0, 0};
    std::optional<Region> clip; // the application's clip region, in device coordinates
};

struct Dc {
    ULONG handle = 0;
    bool memory = false;
    HWND hwnd = nullptr; // window DCs
    POINT origin{0, 0};  // device (0,0) on the screen, for window DCs
    Region visible;      // on the screen, for window DCs (where the window may draw)
    DcState s;
    std::vector<DcState> saved; // SaveDC
    DWORD owner_thread = 0;
};

struct GdiState {
    GdiState();
    std::map<ULONG, std::shared_ptr<Object>> objects;
    std::map<ULONG, std::unique_ptr<Dc>> dcs;
    ULONG next_object = 0x0100;
    ULONG next_dc = 0x8000;
    std::array<HGDIOBJ, 18> stock{};
    std::array<HBRUSH, 25> sys_brushes{};
    HBITMAP default_bitmap = nullptr; // the 1x1 monochrome bitmap of a new memory DC
    Surface screen;
    int color_bits = 24;
    std::map<WORD, HICON> system_icons;
};

// The session's GDI (created on first use, with the screen at the machine's colour depth).
GdiState& State();
std::shared_ptr<Object> FindObject(HGDIOBJ h);
template <class T> std::shared_ptr<T> FindAs(HGDIOBJ h) {
    return std::dynamic_pointer_cast<T>(FindObject(h));
}
HGDIOBJ AddObject(std::shared_ptr<Object> o);
Dc* FindDc(HDC h);

// A device context for drawing on the screen through a window: `origin` is the device point (0,0) on
// the screen and `visible` the screen region it may draw into. Released with ReleaseWindowDc.
HDC CreateWindowDc(HWND hwnd, POINT origin, const Region& visible);
bool ReleaseWindowDc(HDC hdc);
// The surface a DC draws into (the screen or its memory bitmap).
Surface* Target(Dc& dc);
// Where a DC may draw, in surface coordinates.
Region EffectiveClip(Dc& dc);

// Drawing through a DC: logical coordinates to surface pixels under the DC's clip. A DIB section selected
// into the DC is brought into step on the way in and written back on the way out.
class Canvas {
public:
    explicit Canvas(HDC hdc);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    bool ok() const { return surface_ != nullptr; }
    Dc& dc() { return *dc_; }
    Surface& surface() { return *surface_; }
    int dx() const { return dx_; }
    int dy() const { return dy_; }
    const std::vector<RECT>& clip() const { return clip_.rects(); }
    // Calls f(px) for every pixel of the logical rectangle inside the clip.
    template <class F> void Each(RECT r, F&& f) {
        r.left += dx_;
        r.right += dx_;
        r.top += dy_;
        r.bottom += dy_;
        for (const RECT& c : clip_.rects()) {
            RECT i;
            if (!Intersect(r, c, &i)) continue;
            for (int y = i.top; y < i.bottom; ++y) {
                std::uint32_t* row = &surface_->px[std::size_t(y) * surface_->width];
                for (int x = i.left; x < i.right; ++x)
                    f(row[x], x - dx_, y - dy_);
            }
        }
    }
    void Fill(const RECT& r, std::uint32_t px);
    // Fills with a brush (solid or pattern; the pattern is aligned to the surface origin).
    void FillBrush(const RECT& r, const Brush& b);
    void Plot(int x, int y, std::uint32_t px);
    // The pen's ROP2 applied to one pixel.
    void PlotRop2(int x, int y, std::uint32_t pen, int rop2);

private:
    Dc* dc_ = nullptr;
    Surface* surface_ = nullptr;
    Bitmap* dib_ = nullptr;
    Region clip_;
    int dx_ = 0, dy_ = 0;
};

// Text with the built-in faces.
struct Glyph {
    int width = 0;   // pixels of ink columns
    int advance = 0; // pixels to the next glyph
    int top = 0;     // first row below the cell top (unscaled)
    std::vector<std::string> rows;
};
const Glyph& GlyphOf(unsigned char c);
int TextWidth(const Font& f, const char* s, int n);
std::shared_ptr<Font> CurrentFont(Dc& dc);
void RealiseFont(Font& f);

// The system colour of an index as a pixel.
std::uint32_t SysPixel(int index);

// PNG of a surface (8-bit RGB, deflated). Returns false with `error` set when the file cannot be written.
bool WritePng(const Surface& s, const std::string& path, std::string* error);
std::vector<BYTE> EncodePng(const Surface& s);

// Bringing a DIB section's bits into its pixels and back.
void DibToSurface(Bitmap& b);
void SurfaceToDib(Bitmap& b);
// Decodes a packed DIB (header, colours, bits) into a surface; nullopt when it is malformed or truncated.
std::optional<Surface> DecodeDib(const BITMAPINFO* info, std::size_t info_size, const BYTE* bits,
                                 std::size_t bits_size);

// Readers of picture files (outside input): a BMP file, and the image of an ICO file nearest `want`
// pixels wide and deepest within `display_bits`. Nothing on malformed, truncated or lying files.
std::optional<Surface> ReadBmp(const BYTE* data, std::size_t size);
std::shared_ptr<Icon> ReadIco(const BYTE* data, std::size_t size, int want, int display_bits);

} // namespace w95::gdi
