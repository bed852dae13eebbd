// The extended combo box (ComboBoxEx32) that folder windows use as their address box: an inner combo
// box whose notifications reach the parent as the control's own.
#include <string>
#include <vector>

#include "w95/comctl/internal.h"

namespace w95::comctl {

using namespace user;

namespace {

struct ComboExData : ControlData {
    HWND combo = nullptr;
    std::vector<LPARAM> params;
};

} // namespace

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

} // namespace w95::comctl
