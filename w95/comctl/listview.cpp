// The list view (SysListView32): items with lParam and states, selection, focus and drop highlight,
// label editing through an edit child, and drags started with the mouse. Items are laid out one per row.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "w95/comctl/internal.h"
#include "w95/text/ansi_case.h"

namespace w95::comctl {

using namespace user;

namespace {

inline constexpr int kRow = 16;
inline constexpr int kDragDistance = 4;
inline constexpr UINT kStateBits = LVIS_FOCUSED | LVIS_SELECTED | LVIS_CUT | LVIS_DROPHILITED;

struct LvItem {
    std::string text;
    LPARAM param = 0;
    UINT state = 0;
    int image = 0;
};

void EndEdit(HWND h, bool commit);

struct ListViewData : LabelEditHost {
    std::vector<LvItem> items;
    int columns = 0;
    int editing = -1;
    // mouse tracking: a button went down on an item
    bool tracking = false;
    bool right = false;
    int down_item = -1;
    POINT down_pt{};
    bool was_selected = false;

    void EndLabelEdit(HWND h, bool commit) override { EndEdit(h, commit); }
};

DWORD StyleOf(HWND h) {
    return static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
}

int ItemAt(const ListViewData& d, POINT p) {
    if (p.y < 0) return -1;
    int i = p.y / kRow;
    return i < static_cast<int>(d.items.size()) ? i : -1;
}

NMLISTVIEW MakeNm(int item, const ListViewData& d) {
    NMLISTVIEW nm{};
    nm.iItem = item;
    if (item >= 0 && item < static_cast<int>(d.items.size()))
        nm.lParam = d.items[static_cast<std::size_t>(item)].param;
    return nm;
}

// Changes the state bits of one item under `mask` with LVN_ITEMCHANGING (which may refuse) and
// LVN_ITEMCHANGED. Answers false when refused or unchanged.
bool SetState(HWND h, int i, UINT state, UINT mask) {
    ListViewData* d = FindData<ListViewData>(h);
    if (!d || i < 0 || i >= static_cast<int>(d->items.size())) return false;
    mask &= kStateBits;
    UINT old = d->items[static_cast<std::size_t>(i)].state;
    UINT now = (old & ~mask) | (state & mask);
    if (now == old) return false;
    NMLISTVIEW nm = MakeNm(i, *d);
    nm.uNewState = now;
    nm.uOldState = old;
    nm.uChanged = LVIF_STATE;
    if (NotifyParent(h, LVN_ITEMCHANGING, &nm.hdr)) return false;
    d = FindData<ListViewData>(h);
    if (!d || i >= static_cast<int>(d->items.size())) return false;
    d->items[static_cast<std::size_t>(i)].state = now;
    nm = MakeNm(i, *d);
    nm.uNewState = now;
    nm.uOldState = old;
    nm.uChanged = LVIF_STATE;
    NotifyParent(h, LVN_ITEMCHANGED, &nm.hdr);
    return true;
}

// Applies a state change to item i (or every item for -1), keeping one focused item and, with
// LVS_SINGLESEL, one selected item.
void ApplyState(HWND h, int i, UINT state, UINT mask) {
    ListViewData* d = FindData<ListViewData>(h);
    if (!d) return;
    int n = static_cast<int>(d->items.size());
    if (i == -1) {
        for (int k = 0; k < n; ++k)
            SetState(h, k, state, mask & ~LVIS_FOCUSED);
        return;
    }
    if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
        for (int k = 0; k < n; ++k)
            if (k != i) SetState(h, k, 0, LVIS_FOCUSED);
    if ((mask & LVIS_SELECTED) && (state & LVIS_SELECTED) && (StyleOf(h) & LVS_SINGLESEL))
        for (int k = 0; k < n; ++k)
            if (k != i) SetState(h, k, 0, LVIS_SELECTED);
    SetState(h, i, state, mask);
}

void SelectOnly(HWND h, int i) {
    ListViewData* d = FindData<ListViewData>(h);
    if (!d) return;
    int n = static_cast<int>(d->items.size());
    for (int k = 0; k < n; ++k)
        if (k != i) SetState(h, k, 0, LVIS_SELECTED);
    ApplyState(h, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void EndEdit(HWND h, bool commit) {
    ListViewData* d = FindData<ListViewData>(h);
    if (!d || !d->edit) return;
    std::string text;
    HWND e = DetachLabelEdit(*d, &text);
    int item = d->editing;
    d->editing = -1;
    NMLVDISPINFOA di{};
    di.item.mask = LVIF_TEXT | LVIF_PARAM;
    di.item.iItem = item;
    di.item.pszText = commit ? text.data() : nullptr;
    di.item.cchTextMax = static_cast<int>(text.size() + 1);
    if (item >= 0 && item < static_cast<int>(d->items.size()))
        di.item.lParam = d->items[static_cast<std::size_t>(item)].param;
    LRESULT keep = NotifyParent(h, LVN_ENDLABELEDITA, &di.hdr);
    d = FindData<ListViewData>(h);
    if (d && commit && keep && item >= 0 && item < static_cast<int>(d->items.size()))
        d->items[static_cast<std::size_t>(item)].text = text;
    CloseLabelEdit(h, e);
}

HWND BeginEdit(HWND h, int item) {
    ListViewData* d = FindData<ListViewData>(h);
    if (!d || item < 0 || item >= static_cast<int>(d->items.size())) return nullptr;
    if (d->edit) EndEdit(h, true);
    d = FindData<ListViewData>(h);
    if (!d) return nullptr;
    NMLVDISPINFOA di{};
    di.item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
    di.item.iItem = item;
    std::string text = d->items[static_cast<std::size_t>(item)].text;
    di.item.pszText = text.data();
    di.item.cchTextMax = static_cast<int>(text.size() + 1);
    di.item.lParam = d->items[static_cast<std::size_t>(item)].param;
    di.item.state = d->items[static_cast<std::size_t>(item)].state;
    if (NotifyParent(h, LVN_BEGINLABELEDITA, &di.hdr)) return nullptr; // the parent refused the edit
    d = FindData<ListViewData>(h);
    if (!d || item >= static_cast<int>(d->items.size())) return nullptr;
    d->editing = item;
    HWND e = OpenLabelEdit(h, d->items[static_cast<std::size_t>(item)].text, item * kRow, kRow);
    if (!e)
        if (ListViewData* dd = FindData<ListViewData>(h)) dd->editing = -1;
    return e;
}

int Insert(HWND h, ListViewData& d, const LVITEMA& it) {
    LvItem item;
    if ((it.mask & LVIF_TEXT) && it.pszText) item.text = it.pszText;
    if (it.mask & LVIF_PARAM) item.param = it.lParam;
    if (it.mask & LVIF_STATE) item.state = it.state & it.stateMask & kStateBits;
    if (it.mask & LVIF_IMAGE) item.image = it.iImage;
    int n = static_cast<int>(d.items.size());
    int at = std::clamp(it.iItem, 0, n);
    DWORD style = StyleOf(h);
    if (style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
        bool asc = (style & LVS_SORTASCENDING) != 0;
        auto less = [](const std::string& a, const std::string& b) {
            return text::AnsiCompareNoCase(a, b) < 0;
        };
        at = 0;
        while (at < n && (asc ? !less(item.text, d.items[static_cast<std::size_t>(at)].text)
                              : !less(d.items[static_cast<std::size_t>(at)].text, item.text)))
            ++at;
    }
    d.items.insert(d.items.begin() + at, std::move(item));
    if (d.editing >= at) ++d.editing;
    NMLISTVIEW nm = MakeNm(at, d);
    NotifyParent(h, LVN_INSERTITEM, &nm.hdr);
    return at;
}

void FillItem(const LvItem& src, LVITEMA& out) {
    if ((out.mask & LVIF_TEXT) && out.pszText && out.cchTextMax > 0)
        CopyOut(src.text, out.pszText, out.cchTextMax);
    if (out.mask & LVIF_PARAM) out.lParam = src.param;
    if (out.mask & LVIF_STATE) out.state = src.state & out.stateMask;
    if (out.mask & LVIF_IMAGE) out.iImage = src.image;
}

void TrackDown(HWND h, POINT p, bool right) {
    ListViewData* d = FindData<ListViewData>(h);
    if (!d) return;
    if (d->edit) EndEdit(h, true);
    SetFocus(h);
    d = FindData<ListViewData>(h);
    if (!d) return;
    int i = ItemAt(*d, p);
    bool was = i >= 0 && (d->items[static_cast<std::size_t>(i)].state & (LVIS_SELECTED | LVIS_FOCUSED)) ==
                             (LVIS_SELECTED | LVIS_FOCUSED);
    bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    if (i < 0) {
        if (!right && !ctrl) ApplyState(h, -1, 0, LVIS_SELECTED);
    } else if (ctrl && !right) {
        UINT st = d->items[static_cast<std::size_t>(i)].state;
        ApplyState(h, i, (st ^ LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    } else if (!(d->items[static_cast<std::size_t>(i)].state & LVIS_SELECTED) || !right) {
        if (!(was && !right)) SelectOnly(h, i);
    }
    d = FindData<ListViewData>(h);
    if (!d) return;
    d->tracking = true;
    d->right = right;
    d->down_item = i;
    d->down_pt = p;
    d->was_selected = was;
    SetCapture(h);
}

} // namespace

LRESULT ListViewWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_NCCREATE:
        DataOf<ListViewData>(h);
        return DefWindowProcA(h, msg, wp, lp);
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        TrackDown(h, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, msg == WM_RBUTTONDOWN);
        return 0;
    case WM_MOUSEMOVE: {
        ListViewData* d = FindData<ListViewData>(h);
        if (!d || !d->tracking) return 0;
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        if (std::abs(p.x - d->down_pt.x) <= kDragDistance && std::abs(p.y - d->down_pt.y) <= kDragDistance)
            return 0;
        d->tracking = false;
        if (GetCapture() == h) ReleaseCapture();
        d = FindData<ListViewData>(h);
        if (!d || d->down_item < 0) return 0;
        // The drag starts; the parent carries it out.
        NMLISTVIEW nm = MakeNm(d->down_item, *d);
        nm.ptAction = d->down_pt;
        NotifyParent(h, d->right ? LVN_BEGINRDRAG : LVN_BEGINDRAG, &nm.hdr);
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        ListViewData* d = FindData<ListViewData>(h);
        if (!d || !d->tracking) return 0;
        d->tracking = false;
        bool right = d->right;
        int item = d->down_item;
        bool was = d->was_selected;
        if (GetCapture() == h) ReleaseCapture();
        d = FindData<ListViewData>(h);
        if (!d) return 0;
        NMLISTVIEW nm = MakeNm(item, *d);
        nm.ptAction = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        NotifyParent(h, right ? NM_RCLICK : NM_CLICK, &nm.hdr);
        // A click on the label of the item that already had the selection and the focus starts editing it.
        if (!right && was && item >= 0 && (StyleOf(h) & LVS_EDITLABELS) && IsWindow(h)) BeginEdit(h, item);
        return 0;
    }
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: {
        ListViewData* d = FindData<ListViewData>(h);
        if (!d) return 0;
        NMLISTVIEW nm = MakeNm(ItemAt(*d, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}), *d);
        nm.ptAction = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        NotifyParent(h, msg == WM_LBUTTONDBLCLK ? NM_DBLCLK : NM_RDBLCLK, &nm.hdr);
        return 0;
    }
    case WM_KEYDOWN: {
        NMLVKEYDOWN kd{};
        kd.wVKey = static_cast<WORD>(wp);
        kd.flags = 0;
        NotifyParent(h, LVN_KEYDOWN, &kd.hdr);
        ListViewData* d = FindData<ListViewData>(h);
        if (!d || d->items.empty()) return 0;
        int focus = -1;
        for (std::size_t i = 0; i < d->items.size(); ++i)
            if (d->items[i].state & LVIS_FOCUSED) focus = static_cast<int>(i);
        int n = static_cast<int>(d->items.size());
        switch (wp) {
        case VK_UP:
        case VK_LEFT:
            SelectOnly(h, focus <= 0 ? 0 : focus - 1);
            break;
        case VK_DOWN:
        case VK_RIGHT:
            SelectOnly(h, std::min(focus + 1, n - 1));
            break;
        case VK_HOME:
            SelectOnly(h, 0);
            break;
        case VK_END:
            SelectOnly(h, n - 1);
            break;
        case VK_F2:
            if (focus >= 0 && (StyleOf(h) & LVS_EDITLABELS)) BeginEdit(h, focus);
            break;
        case VK_RETURN: {
            NMHDR hdr{};
            NotifyParent(h, NM_RETURN, &hdr);
            break;
        }
        default:
            break;
        }
        return 0;
    }
    case WM_SETFOCUS: {
        NMHDR hdr{};
        NotifyParent(h, NM_SETFOCUS, &hdr);
        return 0;
    }
    case WM_KILLFOCUS: {
        NMHDR hdr{};
        NotifyParent(h, NM_KILLFOCUS, &hdr);
        return 0;
    }
    case LVM_GETITEMCOUNT:
        return static_cast<LRESULT>(DataOf<ListViewData>(h).items.size());
    case LVM_INSERTITEMA: {
        auto* it = reinterpret_cast<const LVITEMA*>(lp);
        if (!it || it->iItem < 0 || it->iSubItem != 0) return -1;
        return Insert(h, DataOf<ListViewData>(h), *it);
    }
    case LVM_DELETEITEM: {
        ListViewData& d = DataOf<ListViewData>(h);
        int i = static_cast<int>(static_cast<INT_PTR>(wp));
        if (i < 0 || i >= static_cast<int>(d.items.size())) return FALSE;
        if (d.editing == i) EndEdit(h, false);
        NMLISTVIEW nm = MakeNm(i, d);
        NotifyParent(h, LVN_DELETEITEM, &nm.hdr);
        ListViewData* dd = FindData<ListViewData>(h);
        if (!dd || i >= static_cast<int>(dd->items.size())) return FALSE;
        dd->items.erase(dd->items.begin() + i);
        if (dd->editing > i) --dd->editing;
        return TRUE;
    }
    case LVM_DELETEALLITEMS: {
        ListViewData& d = DataOf<ListViewData>(h);
        if (d.edit) EndEdit(h, false);
        NMLISTVIEW nm = MakeNm(-1, d);
        NotifyParent(h, LVN_DELETEALLITEMS, &nm.hdr);
        if (ListViewData* dd = FindData<ListViewData>(h)) dd->items.clear();
        return TRUE;
    }
    case LVM_GETITEMA: {
        ListViewData& d = DataOf<ListViewData>(h);
        auto* it = reinterpret_cast<LVITEMA*>(lp);
        if (!it || it->iItem < 0 || it->iItem >= static_cast<int>(d.items.size())) return FALSE;
        FillItem(d.items[static_cast<std::size_t>(it->iItem)], *it);
        return TRUE;
    }
    case LVM_SETITEMA: {
        ListViewData& d = DataOf<ListViewData>(h);
        auto* it = reinterpret_cast<const LVITEMA*>(lp);
        if (!it || it->iItem < 0 || it->iItem >= static_cast<int>(d.items.size())) return FALSE;
        LvItem& item = d.items[static_cast<std::size_t>(it->iItem)];
        if ((it->mask & LVIF_TEXT) && it->pszText) item.text = it->pszText;
        if (it->mask & LVIF_PARAM) item.param = it->lParam;
        if (it->mask & LVIF_IMAGE) item.image = it->iImage;
        if (it->mask & LVIF_STATE) ApplyState(h, it->iItem, it->state, it->stateMask);
        return TRUE;
    }
    case LVM_SETITEMSTATE: {
        auto* it = reinterpret_cast<const LVITEMA*>(lp);
        if (!it) return FALSE;
        ApplyState(h, static_cast<int>(static_cast<INT_PTR>(wp)), it->state, it->stateMask);
        return TRUE;
    }
    case LVM_GETITEMSTATE: {
        ListViewData& d = DataOf<ListViewData>(h);
        int i = static_cast<int>(static_cast<INT_PTR>(wp));
        if (i < 0 || i >= static_cast<int>(d.items.size())) return 0;
        return d.items[static_cast<std::size_t>(i)].state & static_cast<UINT>(lp);
    }
    case LVM_GETITEMTEXTA: {
        ListViewData& d = DataOf<ListViewData>(h);
        int i = static_cast<int>(static_cast<INT_PTR>(wp));
        auto* it = reinterpret_cast<LVITEMA*>(lp);
        if (!it || i < 0 || i >= static_cast<int>(d.items.size())) return 0;
        if (it->iSubItem != 0) return CopyOut("", it->pszText, it->cchTextMax);
        return CopyOut(d.items[static_cast<std::size_t>(i)].text, it->pszText, it->cchTextMax);
    }
    case LVM_SETITEMTEXTA: {
        ListViewData& d = DataOf<ListViewData>(h);
        int i = static_cast<int>(static_cast<INT_PTR>(wp));
        auto* it = reinterpret_cast<const LVITEMA*>(lp);
        if (!it || i < 0 || i >= static_cast<int>(d.items.size())) return FALSE;
        if (it->iSubItem == 0) d.items[static_cast<std::size_t>(i)].text = it->pszText ? it->pszText : "";
        return TRUE;
    }
    case LVM_GETNEXTITEM: {
        ListViewData& d = DataOf<ListViewData>(h);
        int start = static_cast<int>(static_cast<INT_PTR>(wp));
        UINT flags = static_cast<UINT>(lp);
        UINT want = flags & kStateBits;
        int n = static_cast<int>(d.items.size());
        bool up = (flags & 0x0100) != 0; // LVNI_ABOVE
        if (up) {
            for (int i = start - 1; i >= 0; --i)
                if ((d.items[static_cast<std::size_t>(i)].state & want) == want) return i;
            return -1;
        }
        for (int i = start < 0 ? 0 : start + 1; i < n; ++i)
            if ((d.items[static_cast<std::size_t>(i)].state & want) == want) return i;
        return -1;
    }
    case LVM_GETSELECTEDCOUNT: {
        ListViewData& d = DataOf<ListViewData>(h);
        return std::count_if(d.items.begin(), d.items.end(),
                             [](const LvItem& it) { return (it.state & LVIS_SELECTED) != 0; });
    }
    case LVM_FINDITEMA: {
        ListViewData& d = DataOf<ListViewData>(h);
        auto* fi = reinterpret_cast<const LVFINDINFOA*>(lp);
        if (!fi) return -1;
        int n = static_cast<int>(d.items.size());
        for (int i = static_cast<int>(static_cast<INT_PTR>(wp)) + 1; i < n; ++i) {
            const LvItem& it = d.items[static_cast<std::size_t>(i)];
            if ((fi->flags & LVFI_PARAM) && it.param == fi->lParam) return i;
            if ((fi->flags & (LVFI_STRING | LVFI_PARTIAL)) && fi->psz) {
                std::string_view want = fi->psz;
                bool partial = (fi->flags & LVFI_PARTIAL) != 0;
                if (it.text.size() < want.size() || (!partial && it.text.size() != want.size())) continue;
                if (text::AnsiEqualNoCase(want, std::string_view(it.text).substr(0, want.size()))) return i;
            }
        }
        return -1;
    }
    case LVM_GETITEMRECT: {
        ListViewData& d = DataOf<ListViewData>(h);
        int i = static_cast<int>(static_cast<INT_PTR>(wp));
        auto* r = reinterpret_cast<RECT*>(lp);
        if (!r || i < 0 || i >= static_cast<int>(d.items.size())) return FALSE;
        RECT c;
        GetClientRect(h, &c);
        *r = {0, i * kRow, c.right, (i + 1) * kRow};
        return TRUE;
    }
    case LVM_GETITEMPOSITION: {
        ListViewData& d = DataOf<ListViewData>(h);
        int i = static_cast<int>(static_cast<INT_PTR>(wp));
        auto* p = reinterpret_cast<POINT*>(lp);
        if (!p || i < 0 || i >= static_cast<int>(d.items.size())) return FALSE;
        *p = {0, i * kRow};
        return TRUE;
    }
    case LVM_HITTEST: {
        ListViewData& d = DataOf<ListViewData>(h);
        auto* ht = reinterpret_cast<LVHITTESTINFO*>(lp);
        if (!ht) return -1;
        ht->iItem = ItemAt(d, ht->pt);
        ht->flags = ht->iItem >= 0 ? LVHT_ONITEMLABEL : LVHT_NOWHERE;
        return ht->iItem;
    }
    case LVM_ENSUREVISIBLE:
        return TRUE;
    case LVM_EDITLABELA: {
        int i = static_cast<int>(static_cast<INT_PTR>(wp));
        if (i == -1) {
            EndEdit(h, false);
            return 0;
        }
        return reinterpret_cast<LRESULT>(BeginEdit(h, i));
    }
    case LVM_GETEDITCONTROL:
        return reinterpret_cast<LRESULT>(DataOf<ListViewData>(h).edit);
    case LVM_INSERTCOLUMNA: {
        ListViewData& d = DataOf<ListViewData>(h);
        int at = std::clamp(static_cast<int>(static_cast<INT_PTR>(wp)), 0, d.columns);
        ++d.columns;
        return at;
    }
    case WM_NCDESTROY:
        FreeData(h);
        return DefWindowProcA(h, msg, wp, lp);
    default:
        return DefWindowProcA(h, msg, wp, lp);
    }
}

} // namespace w95::comctl
