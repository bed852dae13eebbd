// The non-client area: frame, caption and menu-bar sizes as Windows 95 draws them, the window and
// client rectangles on the screen, and DefWindowProcA's hit-test.
#include "w95/user/internal.h"

namespace w95::user {

int CaptionHeight(const Window& w) {
    return (w.ex_style & WS_EX_TOOLWINDOW) ? kSmallCaptionHeight : kCaptionHeight;
}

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
    if ((w.style & WS_CAPTION) == WS_CAPTION) r.top += CaptionHeight(w);
    if (!w.is_child() && w.menu) r.top += kMenuBarHeight;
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

LRESULT HitTest(const Window& w, POINT pt) {
    RECT r = ScreenRect(w);
    if (!PtInRect(&r, pt)) return HTNOWHERE;
    RECT c = ScreenClientRect(w);
    if (PtInRect(&c, pt)) return HTCLIENT;
    RECT in = NonClientInsets(w);
    int border = in.left;
    bool thick = (w.style & WS_THICKFRAME) != 0;
    if (thick) {
        bool left = pt.x < r.left + border, right = pt.x >= r.right - border;
        bool top = pt.y < r.top + border, bottom = pt.y >= r.bottom - border;
        if (top && left) return HTTOPLEFT;
        if (top && right) return HTTOPRIGHT;
        if (bottom && left) return HTBOTTOMLEFT;
        if (bottom && right) return HTBOTTOMRIGHT;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
        if (top) return HTTOP;
        if (bottom) return HTBOTTOM;
    } else if (pt.x < r.left + border || pt.x >= r.right - border || pt.y < r.top + border ||
               pt.y >= r.bottom - border) {
        return HTBORDER;
    }
    if ((w.style & WS_CAPTION) == WS_CAPTION) {
        int cap_h = CaptionHeight(w);
        int cap_top = r.top + border;
        if (pt.y < cap_top + cap_h) {
            int right = r.right - border - 2;
            if (w.style & WS_SYSMENU) {
                if (pt.x >= right - 16) return HTCLOSE;
                right -= 18;
                if (w.style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) {
                    if (pt.x >= right - 16) return HTMAXBUTTON;
                    if (pt.x >= right - 32) return HTMINBUTTON;
                }
                if (!(w.ex_style & (WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW)) && pt.x < r.left + border + 18)
                    return HTSYSMENU;
            }
            return HTCAPTION;
        }
        if (!w.is_child() && w.menu) return HTMENU;
    }
    return HTBORDER;
}

} // namespace w95::user
