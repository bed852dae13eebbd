// Fonts realised from the built-in face, and text: TextOutA, ExtTextOutA, DrawTextA, extents and metrics.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "w95/gdi/internal.h"
#include "w95/kernel/kernel.h"

namespace w95 {
namespace gdi {

namespace {

bool SameFace(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

// The faces a Windows 95 machine has; with `fixed` whether the face is fixed-pitch.
struct KnownFace {
    const char* name;
    bool fixed;
    int cell; // default cell height
};
constexpr KnownFace kFaces[] = {
    {"MS Sans Serif", false, 13}, {"System", false, 16},     {"MS Serif", false, 13},
    {"Small Fonts", false, 13},   {"Arial", false, 13},      {"Times New Roman", false, 13},
    {"Courier", true, 13},        {"Courier New", true, 13}, {"Fixedsys", true, 16},
    {"Terminal", true, 12},
};

struct Metrics {
    int height, ascent, descent, em, advance_fixed;
};

Metrics MetricsOf(const Font& f) {
    int s = f.scale;
    int height = std::max(f.cell, 13 * s);
    return Metrics{height, height - 2 * s, 2 * s, 11 * s, 7 * s};
}

int Advance(const Font& f, unsigned char c) {
    if (f.fixed) return MetricsOf(f).advance_fixed;
    return GlyphOf(c).advance * f.scale + (f.bold ? 1 : 0);
}

// Draws one line of text with its cell's top-left at (x, y) in logical coordinates; `only` (when set)
// limits the ink to a logical rectangle. `underline_at` underlines one character (a mnemonic).
int DrawLine(Canvas& c, const Font& f, int x, int y, const char* s, int n, std::uint32_t ink,
             const RECT* only, int underline_at = -1, int tab_width = 0) {
    Metrics m = MetricsOf(f);
    int sc = f.scale;
    auto plot = [&](int px, int py) {
        if (only && (px < only->left || px >= only->right || py < only->top || py >= only->bottom)) return;
        c.Each(RECT{px, py, px + 1, py + 1}, [ink](std::uint32_t& p, int, int) { p = ink; });
    };
    int start = x;
    for (int i = 0; i < n; ++i) {
        unsigned char ch = static_cast<unsigned char>(s[i]);
        if (ch == '\t' && tab_width > 0) {
            x = start + ((x - start) / tab_width + 1) * tab_width;
            continue;
        }
        const Glyph& g = GlyphOf(ch);
        int adv = Advance(f, ch);
        int gx = x + (f.fixed ? (adv - g.width * sc) / 2 : 0);
        for (std::size_t r = 0; r < g.rows.size(); ++r) {
            int row = g.top + static_cast<int>(r);
            int py = y + m.ascent - (9 - row) * sc;
            int slant = f.lf.lfItalic ? (8 - row) / 3 : 0;
            const std::string& bits = g.rows[r];
            for (std::size_t col = 0; col < bits.size(); ++col) {
                if (bits[col] != '#') continue;
                for (int yy = 0; yy < sc; ++yy)
                    for (int xx = 0; xx < sc + (f.bold ? 1 : 0); ++xx)
                        plot(gx + static_cast<int>(col) * sc + xx + slant, py + yy);
            }
        }
        if (f.lf.lfUnderline || i == underline_at)
            for (int xx = x; xx < x + adv; ++xx)
                plot(xx, y + m.ascent + sc - 1);
        if (f.lf.lfStrikeOut)
            for (int xx = x; xx < x + adv; ++xx)
                plot(xx, y + m.ascent - 3 * sc);
        x += adv;
    }
    return x;
}

} // namespace

void RealiseFont(Font& f) {
    const LOGFONTA& lf = f.lf;
    const KnownFace* face = nullptr;
    for (const KnownFace& k : kFaces)
        if (SameFace(k.name, lf.lfFaceName)) face = &k;
    if (!face) {
        // A face the machine does not have: the font mapper takes the nearest by pitch and family.
        BYTE family = lf.lfPitchAndFamily & 0xF0;
        if ((lf.lfPitchAndFamily & 0x03) == FIXED_PITCH || family == FF_MODERN)
            face = &kFaces[7]; // Courier New
        else if (family == FF_ROMAN)
            face = &kFaces[5]; // Times New Roman
        else
            face = &kFaces[0]; // MS Sans Serif
    }
    f.face = face->name;
    f.fixed = face->fixed;
    int cell = face->cell;
    if (lf.lfHeight < 0)
        cell = (-lf.lfHeight * 13 + 5) / 11;
    else if (lf.lfHeight > 0)
        cell = lf.lfHeight;
    cell = std::min(cell, 400);
    f.scale = std::max(1, (cell * 2 + 13) / 26);
    f.cell = std::max(cell, 8);
    f.bold = lf.lfWeight >= 600 || (SameFace(face->name, "System") && lf.lfWeight == FW_DONTCARE);
}

std::shared_ptr<Font> CurrentFont(Dc& dc) {
    auto f = FindAs<Font>(reinterpret_cast<HGDIOBJ>(dc.s.font));
    return f ? f : FindAs<Font>(GetStockObject(SYSTEM_FONT));
}

int TextWidth(const Font& f, const char* s, int n) {
    int w = 0;
    for (int i = 0; i < n; ++i)
        w += Advance(f, static_cast<unsigned char>(s[i]));
    return w;
}

} // namespace gdi

using namespace gdi;

namespace {

int Length(LPCSTR s, int c) {
    if (!s) return 0;
    return c < 0 ? static_cast<int>(std::strlen(s)) : c;
}

} // namespace

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR s, UINT count, const INT*) {
    Canvas c(hdc);
    if (!c.ok()) return FALSE;
    int n = s ? static_cast<int>(count) : 0;
    auto font = CurrentFont(c.dc());
    Metrics m = MetricsOf(*font);
    int w = TextWidth(*font, s, n);
    Dc& dc = c.dc();
    if (dc.s.align & TA_UPDATECP) {
        x = dc.s.pos.x;
        y = dc.s.pos.y;
    }
    UINT h = dc.s.align & TA_CENTER;
    if (h == TA_CENTER)
        x -= w / 2;
    else if (h == TA_RIGHT)
        x -= w;
    UINT v = dc.s.align & TA_BASELINE;
    if (v == TA_BASELINE)
        y -= m.ascent;
    else if (v == TA_BOTTOM)
        y -= m.height;
    if (rect && (options & ETO_OPAQUE)) c.Fill(*rect, ToPixel(dc.s.bk));
    const RECT* only = rect && (options & ETO_CLIPPED) ? rect : nullptr;
    if (dc.s.bk_mode == OPAQUE && n > 0) {
        RECT cell{x, y, x + w, y + m.height};
        if (only) IntersectRect(&cell, &cell, only);
        c.Fill(cell, ToPixel(dc.s.bk));
    }
    DrawLine(c, *font, x, y, s, n, ToPixel(dc.s.text), only);
    if (dc.s.align & TA_UPDATECP) dc.s.pos.x = (h == TA_RIGHT ? x : x + w);
    return TRUE;
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR s, int c) {
    if (c < 0) return FALSE;
    return ExtTextOutA(hdc, x, y, 0, nullptr, s, static_cast<UINT>(c), nullptr);
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR s, int c, SIZE* out) {
    Dc* dc = FindDc(hdc);
    if (!dc || !out || c < 0 || (c > 0 && !s)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto font = CurrentFont(*dc);
    out->cx = TextWidth(*font, s, c);
    out->cy = MetricsOf(*font).height;
    return TRUE;
}

BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA tm) {
    Dc* dc = FindDc(hdc);
    if (!dc || !tm) return FALSE;
    auto f = CurrentFont(*dc);
    Metrics m = MetricsOf(*f);
    *tm = TEXTMETRICA{};
    tm->tmHeight = m.height;
    tm->tmAscent = m.ascent;
    tm->tmDescent = m.descent;
    tm->tmInternalLeading = m.height - m.em;
    tm->tmAveCharWidth = f->fixed ? m.advance_fixed : Advance(*f, 'x');
    tm->tmMaxCharWidth = f->fixed ? m.advance_fixed : Advance(*f, 'W');
    tm->tmWeight = f->bold ? FW_BOLD : FW_NORMAL;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 32;
    tm->tmLastChar = 255;
    tm->tmDefaultChar = 128;
    tm->tmBreakChar = 32;
    tm->tmItalic = f->lf.lfItalic;
    tm->tmUnderlined = f->lf.lfUnderline;
    tm->tmStruckOut = f->lf.lfStrikeOut;
    tm->tmPitchAndFamily =
        static_cast<BYTE>((f->fixed ? 0 : TMPF_FIXED_PITCH) | (f->lf.lfPitchAndFamily & 0xF0));
    tm->tmCharSet = ANSI_CHARSET;
    return TRUE;
}

int GetTextFaceA(HDC hdc, int c, LPSTR name) {
    Dc* dc = FindDc(hdc);
    if (!dc) return 0;
    const std::string& face = CurrentFont(*dc)->face;
    if (!name) return static_cast<int>(face.size() + 1);
    if (c <= 0) return 0;
    int n = std::min(c - 1, static_cast<int>(face.size()));
    std::memcpy(name, face.data(), static_cast<std::size_t>(n));
    name[n] = 0;
    return n;
}

int DrawTextA(HDC hdc, LPCSTR text, int count, LPRECT rc, UINT fmt) {
    if (!rc) return 0;
    Canvas c(hdc);
    if (!c.ok()) return 0;
    auto font = CurrentFont(c.dc());
    Metrics m = MetricsOf(*font);
    int n = Length(text, count);
    int tab = (fmt & DT_EXPANDTABS) ? 8 * (font->fixed ? m.advance_fixed : Advance(*font, 'x')) : 0;

    // Lines (the prefix '&' taken out, the mnemonic's position kept).
    struct Line {
        std::string s;
        int mnemonic = -1;
    };
    std::vector<Line> lines(1);
    for (int i = 0; i < n; ++i) {
        char ch = text[i];
        if (!(fmt & DT_SINGLELINE) && (ch == '\n' || ch == '\r')) {
            if (ch == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
            lines.emplace_back();
            continue;
        }
        if (!(fmt & DT_NOPREFIX) && ch == '&') {
            if (i + 1 < n && text[i + 1] == '&') {
                lines.back().s += '&';
                ++i;
            } else if (i + 1 < n) {
                lines.back().mnemonic = static_cast<int>(lines.back().s.size());
            }
            continue;
        }
        if (ch == '\t' && !tab) ch = ' ';
        lines.back().s += ch;
    }
    auto width_of = [&](const std::string& s) {
        if (!tab) return TextWidth(*font, s.data(), static_cast<int>(s.size()));
        int x = 0;
        for (char ch : s)
            x = ch == '\t' ? (x / tab + 1) * tab : x + Advance(*font, static_cast<unsigned char>(ch));
        return x;
    };
    int avail = rc->right - rc->left;
    if ((fmt & DT_WORDBREAK) && !(fmt & DT_SINGLELINE)) {
        std::vector<Line> wrapped;
        for (Line& l : lines) {
            std::string rest = l.s;
            int mn = l.mnemonic;
            while (true) {
                if (width_of(rest) <= avail || rest.empty()) {
                    wrapped.push_back(Line{rest, mn});
                    break;
                }
                // The longest start that fits, broken at a blank; a single word too long stays whole.
                std::size_t cut = 0;
                for (std::size_t i = 1; i <= rest.size(); ++i) {
                    if (i < rest.size() && rest[i] != ' ') continue;
                    if (width_of(rest.substr(0, i)) > avail) break;
                    cut = i;
                }
                if (cut == 0) {
                    cut = rest.find(' ');
                    if (cut == std::string::npos) {
                        wrapped.push_back(Line{rest, mn});
                        break;
                    }
                }
                wrapped.push_back(Line{rest.substr(0, cut), mn < static_cast<int>(cut) ? mn : -1});
                std::size_t next = cut;
                while (next < rest.size() && rest[next] == ' ')
                    ++next;
                mn = mn >= static_cast<int>(next) ? mn - static_cast<int>(next) : -1;
                rest = rest.substr(next);
            }
        }
        lines = std::move(wrapped);
    }
    if (fmt & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS))
        for (Line& l : lines) {
            if (width_of(l.s) <= avail) continue;
            std::string s = l.s;
            while (!s.empty() && width_of(s + "...") > avail)
                s.pop_back();
            l.s = s + "...";
            l.mnemonic = -1;
        }
    int total = static_cast<int>(lines.size()) * m.height;
    int widest = 0;
    for (const Line& l : lines)
        widest = std::max(widest, width_of(l.s));
    if (fmt & DT_CALCRECT) {
        rc->right = rc->left + widest;
        rc->bottom = rc->top + total;
        return total;
    }
    int y = rc->top;
    if (fmt & DT_SINGLELINE) {
        if (fmt & DT_VCENTER)
            y = rc->top + (rc->bottom - rc->top - m.height) / 2;
        else if (fmt & DT_BOTTOM)
            y = rc->bottom - m.height;
    }
    Dc& dc = c.dc();
    const RECT* only = (fmt & DT_NOCLIP) ? nullptr : rc;
    for (const Line& l : lines) {
        int w = width_of(l.s);
        int x = (fmt & DT_CENTER) ? rc->left + (avail - w) / 2 : (fmt & DT_RIGHT) ? rc->right - w : rc->left;
        if (dc.s.bk_mode == OPAQUE && w > 0) {
            RECT cell{x, y, x + w, y + m.height};
            if (only) IntersectRect(&cell, &cell, only);
            c.Fill(cell, ToPixel(dc.s.bk));
        }
        DrawLine(c, *font, x, y, l.s.data(), static_cast<int>(l.s.size()), ToPixel(dc.s.text), only,
                 l.mnemonic, tab);
        y += m.height;
    }
    if (fmt & DT_SINGLELINE && fmt & (DT_VCENTER | DT_BOTTOM)) return y - rc->top;
    return total;
}

} // namespace w95
