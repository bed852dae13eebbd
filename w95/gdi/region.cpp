// Rectangle-list regions (visible regions, update regions, clip regions) and the rectangle helpers.
#include <algorithm>

#include "w95/gdi/internal.h"

namespace w95 {
namespace gdi {

bool Intersect(const RECT& a, const RECT& b, RECT* out) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.left >= r.right || r.top >= r.bottom) return false;
    *out = r;
    return true;
}

RECT Region::Box() const {
    if (rects_.empty()) return RECT{0, 0, 0, 0};
    RECT b = rects_[0];
    for (const RECT& r : rects_) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

void Region::Intersect(const RECT& r) {
    std::vector<RECT> out;
    for (const RECT& a : rects_) {
        RECT i;
        if (gdi::Intersect(a, r, &i)) out.push_back(i);
    }
    rects_ = std::move(out);
}

void Region::Intersect(const Region& o) {
    std::vector<RECT> out;
    for (const RECT& a : rects_)
        for (const RECT& b : o.rects_) {
            RECT i;
            if (gdi::Intersect(a, b, &i)) out.push_back(i);
        }
    rects_ = std::move(out);
}

void Region::Subtract(const RECT& s) {
    std::vector<RECT> out;
    for (const RECT& a : rects_) {
        RECT i;
        if (!gdi::Intersect(a, s, &i)) {
            out.push_back(a);
            continue;
        }
        // Up to four pieces: the band above, the band below, and left and right of the cut in between.
        if (a.top < i.top) out.push_back(RECT{a.left, a.top, a.right, i.top});
        if (i.bottom < a.bottom) out.push_back(RECT{a.left, i.bottom, a.right, a.bottom});
        if (a.left < i.left) out.push_back(RECT{a.left, i.top, i.left, i.bottom});
        if (i.right < a.right) out.push_back(RECT{i.right, i.top, a.right, i.bottom});
    }
    rects_ = std::move(out);
}

void Region::Subtract(const Region& o) {
    for (const RECT& r : o.rects_)
        Subtract(r);
}

void Region::Union(const RECT& r) {
    if (r.left >= r.right || r.top >= r.bottom) return;
    Region piece(r);
    piece.Subtract(*this);
    rects_.insert(rects_.end(), piece.rects_.begin(), piece.rects_.end());
}

void Region::Union(const Region& o) {
    for (const RECT& r : o.rects_)
        Union(r);
}

void Region::Offset(int dx, int dy) {
    for (RECT& r : rects_) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

bool Region::Contains(int x, int y) const {
    for (const RECT& r : rects_)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

bool Region::Overlaps(const RECT& r) const {
    RECT i;
    for (const RECT& a : rects_)
        if (gdi::Intersect(a, r, &i)) return true;
    return false;
}

} // namespace gdi

using gdi::FindAs;
using gdi::RegionObject;

HRGN CreateRectRgn(int x1, int y1, int x2, int y2) {
    auto o = std::make_shared<RegionObject>();
    o->region = gdi::Region(RECT{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
    return reinterpret_cast<HRGN>(gdi::AddObject(o));
}

HRGN CreateRectRgnIndirect(const RECT* r) {
    if (!r) return nullptr;
    return CreateRectRgn(r->left, r->top, r->right, r->bottom);
}

BOOL SetRectRgn(HRGN h, int l, int t, int r, int b) {
    auto o = FindAs<RegionObject>(h);
    if (!o) return FALSE;
    o->region = gdi::Region(RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)});
    return TRUE;
}

int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode) {
    auto d = FindAs<RegionObject>(dst);
    auto a = FindAs<RegionObject>(src1);
    if (!d || !a) return ERROR;
    gdi::Region result = a->region;
    if (mode == RGN_COPY) {
        d->region = result;
        return d->region.Complexity();
    }
    auto b = FindAs<RegionObject>(src2);
    if (!b) return ERROR;
    switch (mode) {
    case RGN_AND:
        result.Intersect(b->region);
        break;
    case RGN_OR:
        result.Union(b->region);
        break;
    case RGN_DIFF:
        result.Subtract(b->region);
        break;
    case RGN_XOR: {
        gdi::Region other = b->region;
        other.Subtract(a->region);
        result.Subtract(b->region);
        result.Union(other);
        break;
    }
    default:
        return ERROR;
    }
    d->region = result;
    return d->region.Complexity();
}

int GetRgnBox(HRGN h, LPRECT r) {
    auto o = FindAs<RegionObject>(h);
    if (!o || !r) return ERROR;
    *r = o->region.Box();
    return o->region.Complexity();
}

BOOL PtInRegion(HRGN h, int x, int y) {
    auto o = FindAs<RegionObject>(h);
    return o && o->region.Contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN h, const RECT* r) {
    auto o = FindAs<RegionObject>(h);
    return o && r && o->region.Overlaps(*r) ? TRUE : FALSE;
}

int OffsetRgn(HRGN h, int x, int y) {
    auto o = FindAs<RegionObject>(h);
    if (!o) return ERROR;
    o->region.Offset(x, y);
    return o->region.Complexity();
}

// ---- rectangles ----

BOOL SetRectEmpty(LPRECT r) {
    if (!r) return FALSE;
    *r = RECT{0, 0, 0, 0};
    return TRUE;
}

BOOL CopyRect(LPRECT d, const RECT* s) {
    if (!d || !s) return FALSE;
    *d = *s;
    return TRUE;
}

BOOL InflateRect(LPRECT r, int dx, int dy) {
    if (!r) return FALSE;
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}

BOOL IsRectEmpty(const RECT* r) {
    return !r || r->left >= r->right || r->top >= r->bottom ? TRUE : FALSE;
}

BOOL IntersectRect(LPRECT d, const RECT* a, const RECT* b) {
    if (!d || !a || !b) return FALSE;
    if (!gdi::Intersect(*a, *b, d)) {
        *d = RECT{0, 0, 0, 0};
        return FALSE;
    }
    return TRUE;
}

BOOL UnionRect(LPRECT d, const RECT* a, const RECT* b) {
    if (!d || !a || !b) return FALSE;
    if (IsRectEmpty(a)) {
        *d = IsRectEmpty(b) ? RECT{0, 0, 0, 0} : *b;
    } else if (IsRectEmpty(b)) {
        *d = *a;
    } else {
        *d = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                  std::max(a->bottom, b->bottom)};
    }
    return IsRectEmpty(d) ? FALSE : TRUE;
}

BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom
               ? TRUE
               : FALSE;
}

} // namespace w95
