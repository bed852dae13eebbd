// Smaller controls: progress bar, animation, toolbar, the extended combo box of folder windows' address
// box, and the MDI client with its frame and child procedures.
#include <algorithm>
#include <vector>

#include "w95/user/controls.h"

namespace w95::user {

namespace {

struct ProgressData : ControlData {
    int low = 0, high = 100, pos = 0, step = 10;
};

struct AnimateData : ControlData {
    std::string clip;
    bool playing = false;
};

struct ToolbarData : ControlData {
    std::vector<TBBUTTON> buttons;
    int pressed = -1;
};

struct ComboExData : ControlData {
    HWND combo = nullptr;
    std::vector<LPARAM> params;
};

struct MdiData : ControlData {
    HWND active = nullptr;
    UINT first_child = 0;
};

int ButtonIndex(const ToolbarData& d, int command) {
    for (std::size_t i = 0; i < d.buttons.size(); ++i)
        if (d.buttons[i].idCommand == command) return static_cast<int>(i);
    return -1;
}

int ButtonAt(const ToolbarData& d, int x) {
    // Buttons are 24 pixels wide, separators 8, left to right.
    int left = 0;
    for (std::size_t i = 0; i < d.buttons.size(); ++i) {
        const TBBUTTON& b = d.buttons[i];
        if (b.fsState & TBSTATE_HIDDEN) continue;
        int w = (b.fsStyle & TBSTYLE_SEP) ? 8 : 24;
        if (x >= left && x < left + w) return (b.fsStyle & TBSTYLE_SEP) ? -1 : static_cast<int>(i);
        left += w;
    }
    return -1;
}

} // namespace

LRESULT ProgressWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case PBM_SETRANGE: {
        ProgressData& d = DataOf<ProgressData>(h);
        LRESULT old = MAKELONG(static_cast<WORD>(d.low), static_cast<WORD>(d.high));
        d.low = LOWORD(static_cast<DWORD_PTR>(lp));
        d.high = HIWORD(static_cast<DWORD_PTR>(lp));
        if (d.high <= d.low) d.high = d.low + 1;
        d.pos = std::clamp(d.pos, d.low, d.high);
        return old;
    }
    case PBM_SETPOS: {
        ProgressData& d = DataOf<ProgressData>(h);
        int old = d.pos;
        d.pos = std::clamp(static_cast<int>(static_cast<INT_PTR>(wp)), d.low, d.high);
        return old;
    }
    case PBM_DELTAPOS: {
        ProgressData& d = DataOf<ProgressData>(h);
        int old = d.pos;
        d.pos = std::clamp(d.pos + static_cast<int>(static_cast<INT_PTR>(wp)), d.low, d.high);
        return old;
    }
    case PBM_SETSTEP: {
        ProgressData& d = DataOf<ProgressData>(h);
        int old = d.step;
        d.step = static_cast<int>(static_cast<INT_PTR>(wp));
        return old;
    }
    case PBM_STEPIT: {
        // Stepping past the end wraps round to the start, as the bar does.
        ProgressData& d = DataOf<ProgressData>(h);
        int old = d.pos;
        d.pos += d.step;
        if (d.pos > d.high) d.pos = d.low + (d.pos - d.high);
        if (d.pos < d.low) d.pos = d.high - (d.low - d.pos);
        d.pos = std::clamp(d.pos, d.low, d.high);
        return old;
    }
    case WM_NCDESTROY:
        FreeData(h);
        return DefWindowProcA(h, msg, wp, lp);
    default:
        return DefWindowProcA(h, msg, wp, lp);
    }
}

LRESULT AnimateWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case ACM_OPENA: {
        AnimateData& d = DataOf<AnimateData>(h);
        auto name = reinterpret_cast<LPCSTR>(lp);
        if (d.playing) {
            d.playing = false;
            NotifyCommand(h, ACN_STOP);
        }
        d.clip = !name                  ? std::string()
                 : IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name))
                                        : name;
        if (!d.clip.empty() && (GetWindowLongA(h, GWL_STYLE) & ACS_AUTOPLAY)) {
            d.playing = true;
            NotifyCommand(h, ACN_START);
        }
        return TRUE;
    }
    case ACM_PLAY: {
        AnimateData& d = DataOf<AnimateData>(h);
        if (d.clip.empty()) return FALSE;
        if (!d.playing) {
            d.playing = true;
            NotifyCommand(h, ACN_START);
        }
        return TRUE;
    }
    case ACM_STOP: {
        AnimateData& d = DataOf<AnimateData>(h);
        if (d.playing) {
            d.playing = false;
            NotifyCommand(h, ACN_STOP);
        }
        return TRUE;
    }
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    case WM_NCDESTROY:
        FreeData(h);
        return DefWindowProcA(h, msg, wp, lp);
    default:
        return DefWindowProcA(h, msg, wp, lp);
    }
}

LRESULT ToolbarWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto set_state = [&](BYTE bit, bool on) -> LRESULT {
        ToolbarData& d = DataOf<ToolbarData>(h);
        int i = ButtonIndex(d, static_cast<int>(wp));
        if (i < 0) return FALSE;
        BYTE& s = d.buttons[static_cast<std::size_t>(i)].fsState;
        s = on ? static_cast<BYTE>(s | bit) : static_cast<BYTE>(s & ~bit);
        return TRUE;
    };
    switch (msg) {
    case TB_BUTTONSTRUCTSIZE:
        return 0;
    case TB_ADDBUTTONSA:
    case TB_INSERTBUTTONA: {
        ToolbarData& d = DataOf<ToolbarData>(h);
        auto* b = reinterpret_cast<const TBBUTTON*>(lp);
        if (!b) return FALSE;
        if (msg == TB_ADDBUTTONSA) {
            for (UINT i = 0; i < static_cast<UINT>(wp); ++i)
                d.buttons.push_back(b[i]);
        } else {
            std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(wp), d.buttons.size());
            d.buttons.insert(d.buttons.begin() + static_cast<std::ptrdiff_t>(at), *b);
        }
        return TRUE;
    }
    case TB_DELETEBUTTON: {
        ToolbarData& d = DataOf<ToolbarData>(h);
        if (wp >= d.buttons.size()) return FALSE;
        d.buttons.erase(d.buttons.begin() + static_cast<std::ptrdiff_t>(wp));
        return TRUE;
    }
    case TB_BUTTONCOUNT:
        return static_cast<LRESULT>(DataOf<ToolbarData>(h).buttons.size());
    case TB_GETBUTTON: {
        ToolbarData& d = DataOf<ToolbarData>(h);
        auto* out = reinterpret_cast<TBBUTTON*>(lp);
        if (!out || wp >= d.buttons.size()) return FALSE;
        *out = d.buttons[wp];
        return TRUE;
    }
    case TB_COMMANDTOINDEX:
        return ButtonIndex(DataOf<ToolbarData>(h), static_cast<int>(wp));
    case TB_ENABLEBUTTON:
        return set_state(TBSTATE_ENABLED, LOWORD(static_cast<DWORD_PTR>(lp)) != 0);
    case TB_CHECKBUTTON:
        return set_state(TBSTATE_CHECKED, LOWORD(static_cast<DWORD_PTR>(lp)) != 0);
    case TB_PRESSBUTTON:
        return set_state(TBSTATE_PRESSED, LOWORD(static_cast<DWORD_PTR>(lp)) != 0);
    case TB_HIDEBUTTON:
        return set_state(TBSTATE_HIDDEN, LOWORD(static_cast<DWORD_PTR>(lp)) != 0);
    case TB_ISBUTTONENABLED:
    case TB_ISBUTTONCHECKED:
    case TB_GETSTATE: {
        ToolbarData& d = DataOf<ToolbarData>(h);
        int i = ButtonIndex(d, static_cast<int>(wp));
        if (i < 0) return -1;
        BYTE s = d.buttons[static_cast<std::size_t>(i)].fsState;
        if (msg == TB_GETSTATE) return s;
        return (s & (msg == TB_ISBUTTONENABLED ? TBSTATE_ENABLED : TBSTATE_CHECKED)) ? TRUE : FALSE;
    }
    case TB_SETSTATE: {
        ToolbarData& d = DataOf<ToolbarData>(h);
        int i = ButtonIndex(d, static_cast<int>(wp));
        if (i < 0) return FALSE;
        d.buttons[static_cast<std::size_t>(i)].fsState =
            static_cast<BYTE>(LOWORD(static_cast<DWORD_PTR>(lp)));
        return TRUE;
    }
    case WM_LBUTTONDOWN: {
        ToolbarData& d = DataOf<ToolbarData>(h);
        int i = ButtonAt(d, GET_X_LPARAM(lp));
        if (i < 0 || !(d.buttons[static_cast<std::size_t>(i)].fsState & TBSTATE_ENABLED)) return 0;
        d.pressed = i;
        d.buttons[static_cast<std::size_t>(i)].fsState |= TBSTATE_PRESSED;
        SetCapture(h);
        return 0;
    }
    case WM_LBUTTONUP: {
        ToolbarData& d = DataOf<ToolbarData>(h);
        int i = d.pressed;
        d.pressed = -1;
        if (GetCapture() == h) ReleaseCapture();
        ToolbarData* dd = FindData<ToolbarData>(h);
        if (!dd || i < 0 || i >= static_cast<int>(dd->buttons.size())) return 0;
        TBBUTTON& b = dd->buttons[static_cast<std::size_t>(i)];
        b.fsState = static_cast<BYTE>(b.fsState & ~TBSTATE_PRESSED);
        if (ButtonAt(*dd, GET_X_LPARAM(lp)) != i) return 0;
        if (b.fsStyle & TBSTYLE_CHECK) b.fsState ^= TBSTATE_CHECKED;
        int command = b.idCommand;
        // The toolbar's commands go to its parent as menu commands do.
        if (HWND parent = GetParent(h))
            SendMessageA(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0),
                         reinterpret_cast<LPARAM>(h));
        return 0;
    }
    case WM_NCDESTROY:
        FreeData(h);
        return DefWindowProcA(h, msg, wp, lp);
    default:
        return DefWindowProcA(h, msg, wp, lp);
    }
}

LRESULT ComboBoxExWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
        ComboExData& d = DataOf<ComboExData>(h);
        DWORD kind = cs ? (static_cast<DWORD>(cs->style) & 0x3) : CBS_DROPDOWN;
        d.combo = CreateWindowExA(0, "ComboBox", "",
                                  WS_CHILD | WS_VISIBLE | WS_VSCROLL | (kind ? kind : CBS_DROPDOWN), 0, 0,
                                  cs ? cs->cx : 100, cs ? cs->cy : 100, h, nullptr, nullptr, nullptr);
        return d.combo ? 0 : -1;
    }
    case CBEM_GETCOMBOCONTROL:
        return reinterpret_cast<LRESULT>(DataOf<ComboExData>(h).combo);
    case CBEM_GETEDITCONTROL: {
        HWND combo = DataOf<ComboExData>(h).combo;
        return reinterpret_cast<LRESULT>(combo ? GetWindow(combo, GW_CHILD) : nullptr);
    }
    case CBEM_INSERTITEMA: {
        ComboExData& d = DataOf<ComboExData>(h);
        auto* it = reinterpret_cast<const COMBOBOXEXITEMA*>(lp);
        if (!it || !d.combo) return -1;
        LRESULT i =
            SendMessageA(d.combo, CB_INSERTSTRING, static_cast<WPARAM>(it->iItem),
                         reinterpret_cast<LPARAM>((it->mask & CBEIF_TEXT) && it->pszText ? it->pszText : ""));
        if (i >= 0 && (it->mask & CBEIF_LPARAM))
            SendMessageA(d.combo, CB_SETITEMDATA, static_cast<WPARAM>(i), it->lParam);
        return i;
    }
    case CBEM_GETITEMA: {
        ComboExData& d = DataOf<ComboExData>(h);
        auto* it = reinterpret_cast<COMBOBOXEXITEMA*>(lp);
        if (!it || !d.combo) return FALSE;
        WPARAM i = it->iItem == -1 ? static_cast<WPARAM>(SendMessageA(d.combo, CB_GETCURSEL, 0, 0))
                                   : static_cast<WPARAM>(it->iItem);
        LRESULT n = SendMessageA(d.combo, CB_GETLBTEXTLEN, i, 0);
        if (n < 0) return FALSE;
        if ((it->mask & CBEIF_TEXT) && it->pszText && it->cchTextMax > 0) {
            std::string s(static_cast<std::size_t>(n) + 1, '\0');
            SendMessageA(d.combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(s.data()));
            s.resize(static_cast<std::size_t>(n));
            CopyOut(s, it->pszText, it->cchTextMax);
        }
        if (it->mask & CBEIF_LPARAM) it->lParam = SendMessageA(d.combo, CB_GETITEMDATA, i, 0);
        return TRUE;
    }
    case CB_GETCURSEL:
    case CB_SETCURSEL:
    case CB_GETCOUNT:
    case CB_RESETCONTENT:
    case CB_DELETESTRING:
    case CB_GETITEMDATA:
    case CB_SETITEMDATA:
    case CB_GETLBTEXT:
    case CB_GETLBTEXTLEN:
    case CB_SHOWDROPDOWN:
    case CB_GETDROPPEDSTATE: {
        HWND combo = DataOf<ComboExData>(h).combo;
        return combo ? SendMessageA(combo, msg, wp, lp) : CB_ERR;
    }
    case WM_COMMAND:
        // The inner combo box's notifications reach the parent as the address box's own.
        if (HWND parent = GetParent(h))
            return SendMessageA(parent, WM_COMMAND,
                                MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(h)), HIWORD(wp)),
                                reinterpret_cast<LPARAM>(h));
        return 0;
    case WM_NCDESTROY:
        FreeData(h);
        return DefWindowProcA(h, msg, wp, lp);
    default:
        return DefWindowProcA(h, msg, wp, lp);
    }
}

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
