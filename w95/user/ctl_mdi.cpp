// The MDI client with its frame and child procedures.
#include "w95/user/controls.h"

namespace w95::user {

namespace {

struct MdiData : ControlData {
    HWND active = nullptr;
    UINT first_child = 0;
};

} // namespace

LRESULT MdiClientWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
        auto* ccs = cs ? reinterpret_cast<CLIENTCREATESTRUCT*>(cs->lpCreateParams) : nullptr;
        DataOf<MdiData>(h).first_child = ccs ? ccs->idFirstChild : 0;
        return 0;
    }
    case WM_MDICREATE: {
        auto* mcs = reinterpret_cast<MDICREATESTRUCTA*>(lp);
        if (!mcs) return 0;
        MdiData& d = DataOf<MdiData>(h);
        int count = 0;
        for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            ++count;
        HWND child = CreateWindowExA(
            WS_EX_MDICHILD, mcs->szClass, mcs->szTitle,
            mcs->style | WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
            mcs->x == CW_USEDEFAULT ? 0 : mcs->x, mcs->y == CW_USEDEFAULT ? 0 : mcs->y,
            mcs->cx == CW_USEDEFAULT ? 200 : mcs->cx, mcs->cy == CW_USEDEFAULT ? 150 : mcs->cy, h,
            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(d.first_child + static_cast<UINT>(count))),
            mcs->hOwner, mcs);
        if (child) {
            if (MdiData* dd = FindData<MdiData>(h)) dd->active = child;
            SendMessageA(child, WM_MDIACTIVATE, 0, reinterpret_cast<LPARAM>(child));
        }
        return reinterpret_cast<LRESULT>(child);
    }
    case WM_MDIDESTROY:
        if (IsChild(h, reinterpret_cast<HWND>(wp))) DestroyWindow(reinterpret_cast<HWND>(wp));
        return 0;
    case WM_MDIACTIVATE: {
        MdiData& d = DataOf<MdiData>(h);
        HWND child = reinterpret_cast<HWND>(wp);
        if (!IsChild(h, child) || d.active == child) return 0;
        HWND old = d.active;
        d.active = child;
        if (old && IsWindow(old))
            SendMessageA(old, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
        SendMessageA(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
        return 0;
    }
    case WM_MDIGETACTIVE: {
        MdiData& d = DataOf<MdiData>(h);
        if (d.active && !IsWindow(d.active)) d.active = nullptr;
        return reinterpret_cast<LRESULT>(d.active);
    }
    case WM_PARENTNOTIFY:
        if (LOWORD(wp) == WM_DESTROY) {
            MdiData& d = DataOf<MdiData>(h);
            if (d.active == reinterpret_cast<HWND>(lp)) d.active = nullptr;
        }
        return 0;
    case WM_NCDESTROY:
        FreeData(h);
        return DefWindowProcA(h, msg, wp, lp);
    default:
        return DefWindowProcA(h, msg, wp, lp);
    }
}

} // namespace w95::user

namespace w95 {

LRESULT DefFrameProcA(HWND hWnd, HWND client, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_SIZE && client) {
        RECT r;
        GetClientRect(hWnd, &r);
        MoveWindow(client, 0, 0, r.right, r.bottom, TRUE);
    }
    return DefWindowProcA(hWnd, msg, wp, lp);
}

LRESULT DefMDIChildProcA(HWND hWnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CHILDACTIVATE || msg == WM_SETFOCUS) {
        HWND client = GetParent(hWnd);
        if (client) SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(hWnd), 0);
    }
    return DefWindowProcA(hWnd, msg, wp, lp);
}

} // namespace w95
