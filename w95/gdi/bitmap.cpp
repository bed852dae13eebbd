// Bitmaps: device-dependent and DIB sections, packed DIBs, and the blits (BitBlt, StretchBlt with the
// raster operations masks need, the monochrome conversions by text and background colour, and the
// transparent-colour blit).
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "w95/gdi/internal.h"
#include "w95/kernel/kernel.h"

namespace w95 {
namespace gdi {

namespace {

constexpr long long kMaxPixels = 16LL * 1024 * 1024;

std::uint32_t Le16(const BYTE* p) {
    return p[0] | (p[1] << 8);
}
std::uint32_t Le32(const BYTE* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}

std::size_t Stride(long long width, int bits) {
    return static_cast<std::size_t>(((width * bits + 31) / 32) * 4);
}

// The colour of a 16-bit 5-5-5 or bit-field pixel component, widened to 8 bits.
std::uint32_t Field(std::uint32_t v, std::uint32_t mask) {
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    std::uint32_t m = mask >> shift;
    std::uint32_t x = (v & mask) >> shift;
    return m ? (x * 255 + m / 2) / m : 0;
}

} // namespace

std::optional<Surface> DecodeDib(const BITMAPINFO* info, std::size_t info_size, const BYTE* bits,
                                 std::size_t bits_size) {
    if (!info || info_size < sizeof(BITMAPINFOHEADER)) return std::nullopt;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > info_size) return std::nullopt;
    long long w = h.biWidth, ht = h.biHeight;
    bool bottom_up = ht > 0;
    if (ht < 0) ht = -ht;
    if (w <= 0 || ht <= 0 || w * ht > kMaxPixels || h.biPlanes != 1) return std::nullopt;
    int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return std::nullopt;
    if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32)))
        return std::nullopt;
    const BYTE* after = reinterpret_cast<const BYTE*>(info) + h.biSize;
    std::size_t after_size = info_size - h.biSize;
    std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bpp == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    std::vector<std::uint32_t> colours;
    if (h.biCompression == BI_BITFIELDS) {
        if (after_size < 12) return std::nullopt;
        for (int i = 0; i < 3; ++i)
            masks[i] = Le32(after + 4 * i);
    } else if (bpp <= 8) {
        std::size_t n = h.biClrUsed ? h.biClrUsed : (1u << bpp);
        if (n > 256) return std::nullopt;
        if (after_size < n * 4) return std::nullopt;
        for (std::size_t i = 0; i < n; ++i)
            colours.push_back((after[4 * i + 2] << 16) | (after[4 * i + 1] << 8) | after[4 * i]);
    }
    std::size_t stride = Stride(w, bpp);
    if (!bits || bits_size < stride * static_cast<std::size_t>(ht)) return std::nullopt;
    Surface s(static_cast<int>(w), static_cast<int>(ht), bpp == 1 ? 1 : 24);
    bool mono_bw = bpp == 1 && colours.size() == 2 && colours[0] == 0 && colours[1] == 0xFFFFFF;
    if (bpp == 1 && !mono_bw) s.bits = 24;
    for (long long y = 0; y < ht; ++y) {
        const BYTE* row = bits + stride * static_cast<std::size_t>(bottom_up ? ht - 1 - y : y);
        for (long long x = 0; x < w; ++x) {
            std::uint32_t px = 0;
            switch (bpp) {
            case 1:
            case 4:
            case 8: {
                std::uint32_t idx = bpp == 8   ? row[x]
                                    : bpp == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF
                                               : (row[x / 8] >> (7 - x % 8)) & 1;
                px = idx < colours.size() ? colours[idx] : 0;
                break;
            }
            case 16: {
                std::uint32_t v = Le16(row + 2 * x);
                px = (Field(v, masks[0]) << 16) | (Field(v, masks[1]) << 8) | Field(v, masks[2]);
                break;
            }
            case 24:
                px = (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x];
                break;
            case 32: {
                std::uint32_t v = Le32(row + 4 * x);
                px = (Field(v, masks[0]) << 16) | (Field(v, masks[1]) << 8) | Field(v, masks[2]);
                break;
            }
            }
            s.at(static_cast<int>(x), static_cast<int>(y)) = px;
        }
    }
    return s;
}

void DibToSurface(Bitmap& b) {
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 4 * b.dib_colors.size() + 12);
    std::memcpy(info.data(), &b.dib_header, sizeof(BITMAPINFOHEADER));
    if (!b.dib_colors.empty()) std::memcpy(info.data() + 40, b.dib_colors.data(), 4 * b.dib_colors.size());
    auto s = DecodeDib(reinterpret_cast<const BITMAPINFO*>(info.data()), info.size(), b.dib_bits.data(),
                       b.dib_bits.size());
    if (s) {
        s->bits = b.surface.bits;
        b.surface = std::move(*s);
    }
}

void SurfaceToDib(Bitmap& b) {
    const BITMAPINFOHEADER& h = b.dib_header;
    int bpp = h.biBitCount;
    int w = b.surface.width, ht = b.surface.height;
    std::size_t stride = Stride(w, bpp);
    bool bottom_up = h.biHeight > 0;
    std::unordered_map<std::uint32_t, BYTE> nearest;
    auto index_of = [&](std::uint32_t px) -> BYTE {
        auto it = nearest.find(px);
        if (it != nearest.end()) return it->second;
        int best = 0;
        long best_d = -1;
        for (std::size_t i = 0; i < b.dib_colors.size(); ++i) {
            const RGBQUAD& q = b.dib_colors[i];
            long dr = long((px >> 16) & 0xFF) - q.rgbRed, dg = long((px >> 8) & 0xFF) - q.rgbGreen,
                 db = long(px & 0xFF) - q.rgbBlue;
            long d = dr * dr + dg * dg + db * db;
            if (best_d < 0 || d < best_d) best_d = d, best = static_cast<int>(i);
        }
        return nearest[px] = static_cast<BYTE>(best);
    };
    for (int y = 0; y < ht; ++y) {
        BYTE* row = b.dib_bits.data() + stride * static_cast<std::size_t>(bottom_up ? ht - 1 - y : y);
        for (int x = 0; x < w; ++x) {
            std::uint32_t px = b.surface.at(x, y);
            switch (bpp) {
            case 1: {
                BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
                if (index_of(px))
                    row[x / 8] |= bit;
                else
                    row[x / 8] &= static_cast<BYTE>(~bit);
                break;
            }
            case 4: {
                BYTE i = index_of(px);
                row[x / 2] = x % 2 ? static_cast<BYTE>((row[x / 2] & 0xF0) | i)
                                   : static_cast<BYTE>((row[x / 2] & 0x0F) | (i << 4));
                break;
            }
            case 8:
                row[x] = index_of(px);
                break;
            case 16: {
                std::uint32_t v =
                    (((px >> 19) & 0x1F) << 10) | (((px >> 11) & 0x1F) << 5) | ((px >> 3) & 0x1F);
                row[2 * x] = static_cast<BYTE>(v);
                row[2 * x + 1] = static_cast<BYTE>(v >> 8);
                break;
            }
            case 24:
                row[3 * x] = static_cast<BYTE>(px);
                row[3 * x + 1] = static_cast<BYTE>(px >> 8);
                row[3 * x + 2] = static_cast<BYTE>(px >> 16);
                break;
            case 32:
                row[4 * x] = static_cast<BYTE>(px);
                row[4 * x + 1] = static_cast<BYTE>(px >> 8);
                row[4 * x + 2] = static_cast<BYTE>(px >> 16);
                row[4 * x + 3] = 0;
                break;
            }
        }
    }
}

namespace {

// A raster operation on whole pixels: bit i of the operation's index is the result for the pattern,
// source and destination bits (p << 2 | s << 1 | d) = i.
inline std::uint32_t Rop3(BYTE index, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
    switch (index) {
    case 0xCC:
        return s;
    case 0x88:
        return s & d;
    case 0xEE:
        return s | d;
    case 0x66:
        return s ^ d;
    case 0x44:
        return s & ~d;
    case 0x33:
        return ~s;
    case 0x11:
        return ~(s | d);
    case 0xBB:
        return ~s | d;
    case 0x55:
        return ~d;
    case 0x00:
        return 0;
    case 0xFF:
        return 0xFFFFFFFF;
    case 0xF0:
        return p;
    case 0x5A:
        return p ^ d;
    default:
        break;
    }
    std::uint32_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (index & (1 << i)) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return r;
}

bool UsesSource(BYTE index) {
    return ((index >> 2) & 0x33) != (index & 0x33);
}
bool UsesPattern(BYTE index) {
    return ((index >> 4) & 0x0F) != (index & 0x0F);
}

struct Source {
    Surface* surface = nullptr;
    int dx = 0, dy = 0; // logical to surface
    COLORREF bk = 0xFFFFFF;
};

bool Blit(HDC hdst, int xd, int yd, int wd, int hd, HDC hsrc, int xs, int ys, int ws, int hs, DWORD rop,
          const std::uint32_t* transparent) {
    BYTE index = static_cast<BYTE>(rop >> 16);
    Canvas dst(hdst);
    if (!dst.ok()) return false;
    std::optional<Canvas> srcc;
    Source src;
    if (UsesSource(index) || transparent) {
        if (!FindDc(hsrc)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        if (hsrc == hdst) {
            src.surface = &dst.surface();
            src.dx = dst.dx();
            src.dy = dst.dy();
            src.bk = dst.dc().s.bk;
        } else {
            srcc.emplace(hsrc);
            if (!srcc->ok()) return false;
            src.surface = &srcc->surface();
            src.dx = srcc->dx();
            src.dy = srcc->dy();
            src.bk = srcc->dc().s.bk;
        }
    }
    if (wd == 0 || hd == 0) return true;
    std::shared_ptr<Brush> brush;
    if (UsesPattern(index)) {
        brush = FindAs<Brush>(reinterpret_cast<HGDIOBJ>(dst.dc().s.brush));
        if (!brush) brush = FindAs<Brush>(GetStockObject(WHITE_BRUSH));
    }
    Surface& ds = dst.surface();
    bool dst_mono = ds.bits == 1;
    bool src_mono = src.surface && src.surface->bits == 1;
    std::uint32_t fg = ToPixel(dst.dc().s.text), bg = ToPixel(dst.dc().s.bk);
    std::uint32_t src_bk = ToPixel(src.bk);
    std::uint32_t solid =
        brush ? ToPixel(brush->sys_color >= 0 ? GetSysColor(brush->sys_color) : brush->color) : 0;
    // A copy of the source when it overlaps the destination.
    Surface copy;
    if (src.surface == &ds) {
        copy = ds;
        src.surface = &copy;
    }
    // A negative extent runs from the given pixel backwards, that pixel included.
    RECT dr{wd < 0 ? xd + wd + 1 : xd, hd < 0 ? yd + hd + 1 : yd, wd < 0 ? xd + 1 : xd + wd,
            hd < 0 ? yd + 1 : yd + hd};
    int aw = std::abs(wd), ah = std::abs(hd);
    bool flip_x = (wd < 0) != (ws < 0), flip_y = (hd < 0) != (hs < 0);
    int sw = std::abs(ws), sh = std::abs(hs);
    int sx0 = ws < 0 ? xs + ws + 1 : xs, sy0 = hs < 0 ? ys + hs + 1 : ys;
    bool plain_copy = index == 0xCC && !transparent && src.surface && sw == aw && sh == ah && !flip_x &&
                      !flip_y && src_mono == dst_mono;
    if (plain_copy) {
        // Straight rows: the common case of drawing a bitmap.
        for (const RECT& c : dst.clip()) {
            RECT t{dr.left + dst.dx(), dr.top + dst.dy(), dr.right + dst.dx(), dr.bottom + dst.dy()};
            RECT i;
            if (!Intersect(t, c, &i)) continue;
            for (int y = i.top; y < i.bottom; ++y) {
                int sy = sy0 + (y - t.top) + src.dy;
                if (sy < 0 || sy >= src.surface->height) continue;
                int x0 = i.left, x1 = i.right;
                int sx = sx0 + (x0 - t.left) + src.dx;
                if (sx < 0) x0 -= sx, sx = 0;
                if (sx + (x1 - x0) > src.surface->width) x1 = x0 + (src.surface->width - sx);
                if (x1 <= x0) continue;
                std::memcpy(&ds.at(x0, y), &src.surface->at(sx, sy),
                            sizeof(std::uint32_t) * std::size_t(x1 - x0));
            }
        }
        return true;
    }
    dst.Each(dr, [&](std::uint32_t& d, int x, int y) {
        std::uint32_t s = 0;
        if (src.surface) {
            int ox = x - dr.left, oy = y - dr.top;
            int sx = sx0 + (flip_x ? (aw - 1 - ox) : ox) * sw / aw;
            int sy = sy0 + (flip_y ? (ah - 1 - oy) : oy) * sh / ah;
            sx += src.dx;
            sy += src.dy;
            if (sx < 0 || sy < 0 || sx >= src.surface->width || sy >= src.surface->height) return;
            s = src.surface->at(sx, sy);
            if (transparent) {
                if (s == *transparent) return;
            }
            if (src_mono && !dst_mono)
                s = s ? bg : fg;
            else if (!src_mono && dst_mono)
                s = s == src_bk ? 0xFFFFFF : 0;
        }
        std::uint32_t p = solid;
        if (brush && brush->style == BS_PATTERN && brush->pattern && brush->pattern->width > 0) {
            const Surface& pat = *brush->pattern;
            std::uint32_t v = pat.at((x + dst.dx()) % pat.width, (y + dst.dy()) % pat.height);
            p = brush->pattern_mono ? (v ? bg : fg) : v;
        }
        std::uint32_t r = Rop3(index, p, s, d) & 0xFFFFFF;
        if (dst_mono) r = r ? 0xFFFFFF : 0;
        d = r;
    });
    return true;
}

std::shared_ptr<Bitmap> NewBitmap(int w, int h, int bits) {
    if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > kMaxPixels) return nullptr;
    auto b = std::make_shared<Bitmap>();
    b->surface = Surface(w, h, bits, 0);
    return b;
}

} // namespace
} // namespace gdi

using namespace gdi;

HBITMAP CreateBitmap(int w, int h, UINT planes, UINT bits, const void* data) {
    if (w == 0 || h == 0) return State().default_bitmap;
    if (planes != 1 || (bits != 1 && bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto b = NewBitmap(w, h, bits == 1 ? 1 : State().color_bits);
    if (!b) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (data) {
        // Device-dependent rows are padded to 16 bits.
        const BYTE* p = static_cast<const BYTE*>(data);
        std::size_t stride = static_cast<std::size_t>(((w * static_cast<int>(bits) + 15) / 16) * 2);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const BYTE* row = p + stride * static_cast<std::size_t>(y);
                std::uint32_t px = 0;
                switch (bits) {
                case 1:
                    px = (row[x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFF : 0;
                    break;
                case 8:
                    px = row[x] * 0x010101u; // grey levels
                    break;
                case 16: {
                    std::uint32_t v = row[2 * x] | (row[2 * x + 1] << 8);
                    px = (((v >> 10) & 0x1F) << 19) | (((v >> 5) & 0x1F) << 11) | ((v & 0x1F) << 3);
                    break;
                }
                case 24:
                    px = (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x];
                    break;
                case 32:
                    px = (row[4 * x + 2] << 16) | (row[4 * x + 1] << 8) | row[4 * x];
                    break;
                }
                b->surface.at(x, y) = px;
            }
    }
    return reinterpret_cast<HBITMAP>(AddObject(b));
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
    Dc* dc = FindDc(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (cx == 0 || cy == 0) return State().default_bitmap;
    // Compatible with what the DC draws on: a memory DC still holding its first (monochrome) bitmap
    // gives a monochrome bitmap, as on Windows.
    int bits = State().color_bits;
    if (dc->memory)
        if (Surface* t = Target(*dc)) bits = t->bits == 1 ? 1 : bits;
    auto b = NewBitmap(cx, cy, bits);
    if (!b) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return reinterpret_cast<HBITMAP>(AddObject(b));
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits_out, HANDLE, DWORD) {
    if (bits_out) *bits_out = nullptr;
    if (!info) return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    int bpp = h.biBitCount;
    long long w = h.biWidth, ht = h.biHeight < 0 ? -static_cast<long long>(h.biHeight) : h.biHeight;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || w <= 0 || ht <= 0 || w * ht > 16LL * 1024 * 1024 ||
        (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) ||
        h.biCompression != BI_RGB) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto b = std::make_shared<Bitmap>();
    b->dib = true;
    b->dib_header = h;
    b->dib_header.biSize = sizeof(BITMAPINFOHEADER);
    b->dib_header.biSizeImage = static_cast<DWORD>(((w * bpp + 31) / 32) * 4 * ht);
    if (bpp <= 8) {
        std::size_t n = h.biClrUsed && h.biClrUsed <= (1u << bpp) ? h.biClrUsed : (1u << bpp);
        b->dib_colors.assign(info->bmiColors, info->bmiColors + n);
    }
    b->dib_bits.assign(b->dib_header.biSizeImage, 0);
    b->surface = Surface(static_cast<int>(w), static_cast<int>(ht), bpp == 1 ? 1 : State().color_bits, 0);
    DibToSurface(*b);
    if (bits_out) *bits_out = b->dib_bits.data();
    return reinterpret_cast<HBITMAP>(AddObject(b));
}

int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, LPVOID out, BITMAPINFO* info, UINT) {
    auto b = FindAs<Bitmap>(reinterpret_cast<HGDIOBJ>(hbm));
    if (!FindDc(hdc) || !b || !info) return 0;
    if (b->dib) DibToSurface(*b);
    BITMAPINFOHEADER& h = info->bmiHeader;
    int w = b->surface.width, ht = b->surface.height;
    if (!out) {
        // Asked for the format: 24 bits per pixel (monochrome bitmaps: 1).
        h.biWidth = w;
        h.biHeight = ht;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(b->surface.bits == 1 ? 1 : 24);
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(Stride(w, h.biBitCount) * static_cast<std::size_t>(ht));
        if (h.biBitCount == 1) {
            info->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
            (&info->bmiColors[0])[1] = RGBQUAD{255, 255, 255, 0};
        }
        return ht;
    }
    if (h.biWidth != w || (h.biBitCount != 24 && h.biBitCount != 32) || h.biCompression != BI_RGB) return 0;
    bool bottom_up = h.biHeight > 0;
    std::size_t stride = Stride(w, h.biBitCount);
    int bpp = h.biBitCount / 8;
    BYTE* dst = static_cast<BYTE*>(out);
    UINT done = 0;
    for (UINT i = 0; i < lines && start + i < static_cast<UINT>(ht); ++i, ++done) {
        UINT scan = start + i; // scan lines count from the bottom for a bottom-up DIB
        int y = bottom_up ? ht - 1 - static_cast<int>(scan) : static_cast<int>(scan);
        BYTE* row = dst + stride * i;
        std::memset(row, 0, stride);
        for (int x = 0; x < w; ++x) {
            std::uint32_t px = b->surface.at(x, y);
            row[bpp * x] = static_cast<BYTE>(px);
            row[bpp * x + 1] = static_cast<BYTE>(px >> 8);
            row[bpp * x + 2] = static_cast<BYTE>(px >> 16);
        }
    }
    return static_cast<int>(done);
}

int StretchDIBits(HDC hdc, int xd, int yd, int wd, int hd, int xs, int ys, int ws, int hs, const void* bits,
                  const BITMAPINFO* info, UINT, DWORD rop) {
    if (!info || !bits) return 0;
    std::size_t colours =
        info->bmiHeader.biBitCount <= 8
            ? (info->bmiHeader.biClrUsed ? info->bmiHeader.biClrUsed : (1u << info->bmiHeader.biBitCount))
            : (info->bmiHeader.biCompression == BI_BITFIELDS ? 3 : 0);
    if (colours > 256) return 0;
    std::size_t info_size = info->bmiHeader.biSize + 4 * colours;
    long long w = info->bmiHeader.biWidth, h = info->bmiHeader.biHeight < 0
                                                   ? -static_cast<long long>(info->bmiHeader.biHeight)
                                                   : info->bmiHeader.biHeight;
    if (w <= 0 || h <= 0 || w * h > kMaxPixels) return 0;
    auto s = DecodeDib(info, info_size, static_cast<const BYTE*>(bits),
                       Stride(w, info->bmiHeader.biBitCount) * static_cast<std::size_t>(h));
    if (!s) return 0;
    // Through a scratch memory DC holding the decoded picture.
    auto bm = std::make_shared<Bitmap>();
    bm->surface = std::move(*s);
    HBITMAP hb = reinterpret_cast<HBITMAP>(AddObject(bm));
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, hb);
    // DIB source rows count from the bottom for a bottom-up DIB.
    int sy = info->bmiHeader.biHeight > 0 ? static_cast<int>(h) - ys - hs : ys;
    BOOL ok = StretchBlt(hdc, xd, yd, wd, hd, mem, xs, sy, ws, hs, rop);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(hb);
    return ok ? static_cast<int>(hs) : 0;
}

int SetDIBitsToDevice(HDC hdc, int xd, int yd, DWORD w, DWORD h, int xs, int ys, UINT, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT use) {
    int r = StretchDIBits(hdc, xd, yd, static_cast<int>(w), static_cast<int>(h), xs, ys, static_cast<int>(w),
                          static_cast<int>(h), bits, info, use, SRCCOPY);
    return r ? static_cast<int>(lines) : 0;
}

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC src, int x1, int y1, DWORD rop) {
    return Blit(hdc, x, y, cx, cy, src, x1, y1, cx, cy, rop, nullptr) ? TRUE : FALSE;
}

BOOL StretchBlt(HDC hdc, int xd, int yd, int wd, int hd, HDC src, int xs, int ys, int ws, int hs, DWORD rop) {
    if (ws == 0 || hs == 0) return FALSE;
    return Blit(hdc, xd, yd, wd, hd, src, xs, ys, ws, hs, rop, nullptr) ? TRUE : FALSE;
}

BOOL TransparentBlt(HDC hdc, int xd, int yd, int wd, int hd, HDC src, int xs, int ys, int ws, int hs,
                    UINT colour) {
    if (wd <= 0 || hd <= 0 || ws <= 0 || hs <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::uint32_t key = ToPixel(colour & 0xFFFFFF);
    return Blit(hdc, xd, yd, wd, hd, src, xs, ys, ws, hs, SRCCOPY, &key) ? TRUE : FALSE;
}

} // namespace w95
