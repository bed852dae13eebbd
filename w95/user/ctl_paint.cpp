// How the standard controls look in Windows 95: push buttons, check boxes, radio buttons, group boxes,
// statics, edits, list boxes and combo boxes. Each reads its state through its own messages and paints
// with the colours its parent answers to WM_CTLCOLOR*.
#include <algorithm>
#include <cstring>
#include <string>

#include "w95/user/controls.h"
#include "w95/user/paint.h"

namespace w95::user {

namespace {

std::string TextByMessage(HWND h, UINT len_msg, UINT get_msg, WPARAM index) {
    LRESULT n = SendMessageA(h, len_msg, index, 0);
    if (n <= 0 || n > 4096) return {};
    std::string s(static_cast<std::size_t>(n) + 1, '\0');
    SendMessageA(h, get_msg, index, reinterpret_cast<LPARAM>(s.data()));
    s.resize(std::strlen(s.c_str()));
    return s;
}

// A control's text drawn greyed (embossed) when disabled, as Windows 95 draws disabled labels.
void Label(HDC dc, HWND h, const std::string& text, RECT r, UINT fmt) {
    SetBkMode(dc, TRANSPARENT);
    if (!IsWindowEnabled(h)) {
        COLORREF old = SetTextColor(dc, GetSysColor(COLOR_3DHIGHLIGHT));
        RECT s = r;
        OffsetRect(&s, 1, 1);
        DrawTextA(dc, text.c_str(), -1, &s, fmt);
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        DrawTextA(dc, text.c_str(), -1, &r, fmt);
        SetTextColor(dc, old);
        return;
    }
    DrawTextA(dc, text.c_str(), -1, &r, fmt);
}

void SunkenField(HDC dc, RECT& r) {
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
}

bool HasBorder(HWND h) {
    return (GetWindowLongA(h, GWL_STYLE) & WS_BORDER) != 0;
}

} // namespace

void PaintButton(HWND h, HDC dc) {
    LONG style = GetWindowLongA(h, GWL_STYLE);
    DWORD type = static_cast<DWORD>(style) & BS_TYPEMASK;
    UINT state = static_cast<UINT>(SendMessageA(h, BM_GETSTATE, 0, 0));
    RECT r;
    GetClientRect(h, &r);
    HFONT old_font = static_cast<HFONT>(SelectObject(dc, ControlFont(h)));
    std::string text = TextOf(h);
    HBRUSH bg = ControlColors(h, dc, WM_CTLCOLORBTN);
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
        RECT b = r;
        bool pushed = (state & BST_PUSHED) != 0;
        if (type == BS_DEFPUSHBUTTON && !pushed) {
            FrameRect(dc, &b, GetSysColorBrush(COLOR_WINDOWFRAME));
            InflateRect(&b, -1, -1);
        }
        DrawFrameControl(dc, &b, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
        RECT t = r;
        if (pushed) OffsetRect(&t, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        Label(dc, h, text, t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (state & BST_FOCUS) {
            RECT f = r;
            InflateRect(&f, -4, -4);
            DrawFocusRect(dc, &f);
        }
    } else if (type == BS_GROUPBOX) {
        // Only the frame and the label: the controls inside show through.
        SIZE sz{};
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &sz);
        RECT frame{r.left, r.top + sz.cy / 2, r.right, r.bottom};
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
        if (!text.empty()) {
            RECT t{r.left + 8, r.top, r.left + 8 + sz.cx + 4, r.top + sz.cy};
            FillRect(dc, &t, bg);
            t.left += 2;
            Label(dc, h, text, t, DT_LEFT | DT_TOP | DT_SINGLELINE);
        }
    } else if (type == BS_OWNERDRAW) {
        // Drawn by the parent through WM_DRAWITEM.
    } else {
        FillRect(dc, &r, bg);
        bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
        bool left_text = (style & BS_LEFTTEXT) != 0;
        int box = radio ? 12 : 13;
        RECT mark{r.left, r.top + (r.bottom - r.top - box) / 2, r.left + box, 0};
        if (left_text) OffsetRect(&mark, r.right - box - mark.left, 0);
        mark.bottom = mark.top + box;
        UINT check = state & 3;
        DrawFrameControl(dc, &mark, DFC_BUTTON,
                         (radio ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK) | (check ? DFCS_CHECKED : 0) |
                             ((state & BST_PUSHED) ? DFCS_PUSHED : 0) |
                             (IsWindowEnabled(h) ? 0 : DFCS_INACTIVE));
        RECT t = left_text ? RECT{r.left, r.top, mark.left - 4, r.bottom}
                           : RECT{mark.right + 4, r.top, r.right, r.bottom};
        Label(dc, h, text, t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        if (state & BST_FOCUS) {
            RECT f{0, 0, 0, 0};
            DrawTextA(dc, text.c_str(), -1, &f, DT_CALCRECT | DT_SINGLELINE);
            int h_text = f.bottom - f.top;
            RECT fr{t.left - 1, t.top + (t.bottom - t.top - h_text) / 2 - 1, t.left + (f.right - f.left) + 1,
                    0};
            fr.bottom = fr.top + h_text + 2;
            DrawFocusRect(dc, &fr);
        }
    }
    SelectObject(dc, old_font);
}

void PaintStatic(HWND h, HDC dc) {
    LONG style = GetWindowLongA(h, GWL_STYLE);
    DWORD type = static_cast<DWORD>(style) & SS_TYPEMASK;
    RECT r;
    GetClientRect(h, &r);
    HFONT old_font = static_cast<HFONT>(SelectObject(dc, ControlFont(h)));
    switch (type) {
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
        FillRect(dc, &r,
                 GetSysColorBrush(type == SS_BLACKRECT  ? COLOR_3DDKSHADOW
                                  : type == SS_GRAYRECT ? COLOR_3DSHADOW
                                                        : COLOR_3DHIGHLIGHT));
        break;
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
        FrameRect(dc, &r,
                  GetSysColorBrush(type == SS_BLACKFRAME  ? COLOR_3DDKSHADOW
                                   : type == SS_GRAYFRAME ? COLOR_3DSHADOW
                                                          : COLOR_3DHIGHLIGHT));
        break;
    case SS_ETCHEDHORZ:
    case SS_ETCHEDVERT:
    case SS_ETCHEDFRAME:
        DrawEdge(dc, &r, EDGE_ETCHED,
                 type == SS_ETCHEDHORZ   ? BF_TOP | BF_BOTTOM
                 : type == SS_ETCHEDVERT ? BF_LEFT | BF_RIGHT
                                         : BF_RECT);
        break;
    case SS_ICON:
        if (auto icon = reinterpret_cast<HICON>(SendMessageA(h, STM_GETICON, 0, 0))) DrawIcon(dc, 0, 0, icon);
        break;
    case SS_BITMAP:
        if (auto bm = reinterpret_cast<HBITMAP>(SendMessageA(h, STM_GETIMAGE, IMAGE_BITMAP, 0))) {
            BITMAP info{};
            GetObjectA(bm, sizeof info, &info);
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, bm);
            BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, mem, 0, 0, SRCCOPY);
            SelectObject(mem, old);
            DeleteDC(mem);
        }
        break;
    case SS_OWNERDRAW:
        break;
    default: {
        HBRUSH bg = ControlColors(h, dc, WM_CTLCOLORSTATIC);
        FillRect(dc, &r, bg);
        UINT fmt = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
        if (type == SS_CENTER)
            fmt |= DT_CENTER | DT_WORDBREAK;
        else if (type == SS_RIGHT)
            fmt |= DT_RIGHT | DT_WORDBREAK;
        else if (type == SS_LEFTNOWORDWRAP || type == SS_SIMPLE)
            fmt |= DT_LEFT | DT_SINGLELINE;
        else
            fmt |= DT_LEFT | DT_WORDBREAK;
        if (style & SS_CENTERIMAGE) fmt = (fmt & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
        Label(dc, h, TextOf(h), r, fmt | DT_EXPANDTABS);
        break;
    }
    }
    if (style & SS_SUNKEN) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
    SelectObject(dc, old_font);
}

void PaintEdit(HWND h, HDC dc) {
    LONG style = GetWindowLongA(h, GWL_STYLE);
    RECT r;
    GetClientRect(h, &r);
    HFONT old_font = static_cast<HFONT>(SelectObject(dc, ControlFont(h)));
    bool enabled = IsWindowEnabled(h) && !(style & ES_READONLY);
    HBRUSH bg = enabled ? ControlColors(h, dc, WM_CTLCOLOREDIT) : ControlColors(h, dc, WM_CTLCOLORSTATIC);
    if (HasBorder(h)) SunkenField(dc, r);
    FillRect(dc, &r, bg);
    std::string text = TextOf(h);
    char pw = static_cast<char>(SendMessageA(h, EM_GETPASSWORDCHAR, 0, 0));
    if (pw) text.assign(text.size(), pw);
    DWORD sel_start = 0, sel_end = 0;
    SendMessageA(h, EM_GETSEL, reinterpret_cast<WPARAM>(&sel_start), reinterpret_cast<LPARAM>(&sel_end));
    RECT t{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    if (!IsWindowEnabled(h)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(dc, TRANSPARENT);
    bool multi = (style & ES_MULTILINE) != 0;
    UINT fmt = DT_NOPREFIX | DT_EXPANDTABS | (multi ? DT_WORDBREAK : DT_SINGLELINE);
    if (style & ES_CENTER) fmt |= DT_CENTER;
    if (style & ES_RIGHT) fmt |= DT_RIGHT;
    DrawTextA(dc, text.c_str(), -1, &t, fmt);
    // The selection, highlighted, when the edit has the focus (single-line edits).
    if (GetFocus() == h && sel_start != sel_end && !multi && sel_end <= text.size()) {
        SIZE a{}, b{};
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(sel_start), &a);
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(sel_end), &b);
        RECT hl{t.left + a.cx, t.top, t.left + b.cx, t.top + b.cy};
        FillRect(dc, &hl, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        std::string part = text.substr(sel_start, sel_end - sel_start);
        TextOutA(dc, hl.left, hl.top, part.c_str(), static_cast<int>(part.size()));
    }
    SelectObject(dc, old_font);
}

void PaintListBox(HWND h, HDC dc) {
    LONG style = GetWindowLongA(h, GWL_STYLE);
    RECT r;
    GetClientRect(h, &r);
    HFONT old_font = static_cast<HFONT>(SelectObject(dc, ControlFont(h)));
    HBRUSH bg = ControlColors(h, dc, WM_CTLCOLORLISTBOX);
    COLORREF text_colour = GetTextColor(dc);
    if (HasBorder(h)) SunkenField(dc, r);
    FillRect(dc, &r, bg);
    int count = static_cast<int>(SendMessageA(h, LB_GETCOUNT, 0, 0));
    int top = static_cast<int>(SendMessageA(h, LB_GETTOPINDEX, 0, 0));
    int height = static_cast<int>(SendMessageA(h, LB_GETITEMHEIGHT, 0, 0));
    if (height <= 0) height = 13;
    bool multi = (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
    int cur = static_cast<int>(SendMessageA(h, LB_GETCURSEL, 0, 0));
    bool owner = (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
    SetBkMode(dc, TRANSPARENT);
    for (int i = top; i < count && !owner; ++i) {
        RECT item{r.left, r.top + (i - top) * height, r.right, r.top + (i - top + 1) * height};
        if (item.top >= r.bottom) break;
        bool sel = multi ? SendMessageA(h, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0 : i == cur;
        if (sel) FillRect(dc, &item, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, sel ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text_colour);
        RECT t = item;
        t.left += 2;
        std::string s = TextByMessage(h, LB_GETTEXTLEN, LB_GETTEXT, static_cast<WPARAM>(i));
        DrawTextA(dc, s.c_str(), -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
        if (sel && GetFocus() == h) DrawFocusRect(dc, &item);
    }
    SelectObject(dc, old_font);
}

void PaintComboBox(HWND h, HDC dc) {
    LONG style = GetWindowLongA(h, GWL_STYLE);
    RECT r;
    GetClientRect(h, &r);
    HFONT old_font = static_cast<HFONT>(SelectObject(dc, ControlFont(h)));
    HBRUSH bg = ControlColors(h, dc, WM_CTLCOLOREDIT);
    bool simple = (style & 3) == CBS_SIMPLE;
    RECT field{r.left, r.top, r.right, std::min<LONG>(r.bottom, r.top + 21)};
    if (simple) field = r;
    SunkenField(dc, field);
    FillRect(dc, &field, bg);
    if (!simple) {
        RECT arrow{field.right - 16, field.top, field.right, field.bottom};
        bool dropped = SendMessageA(h, CB_GETDROPPEDSTATE, 0, 0) != 0;
        DrawFrameControl(dc, &arrow, DFC_SCROLL,
                         DFCS_SCROLLCOMBOBOX | (dropped ? DFCS_PUSHED : 0) |
                             (IsWindowEnabled(h) ? 0 : DFCS_INACTIVE));
        field.right = arrow.left;
    }
    if ((style & 3) == CBS_DROPDOWNLIST) {
        int cur = static_cast<int>(SendMessageA(h, CB_GETCURSEL, 0, 0));
        std::string s =
            cur >= 0 ? TextByMessage(h, CB_GETLBTEXTLEN, CB_GETLBTEXT, static_cast<WPARAM>(cur)) : "";
        RECT t = field;
        InflateRect(&t, -1, -1);
        if (GetFocus() == h) {
            FillRect(dc, &t, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            DrawFocusRect(dc, &t);
        }
        t.left += 2;
        SetBkMode(dc, TRANSPARENT);
        DrawTextA(dc, s.c_str(), -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    SelectObject(dc, old_font);
}

LRESULT PaintControl(HWND h, void (*paint)(HWND, HDC)) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (!dc) return 0;
    paint(h, dc);
    EndPaint(h, &ps);
    return 0;
}

void RepaintAfter(HWND h, UINT msg) {
    switch (msg) {
    case WM_SETTEXT:
    case WM_ENABLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_SETFONT:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
    case BM_SETCHECK:
    case BM_SETSTATE:
    case BM_SETSTYLE:
    case BM_CLICK:
    case EM_SETSEL:
    case EM_REPLACESEL:
    case EM_SETPASSWORDCHAR:
    case EM_SETREADONLY:
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_DELETESTRING:
    case LB_RESETCONTENT:
    case LB_SETSEL:
    case LB_SETCURSEL:
    case LB_SELECTSTRING:
    case LB_SETTOPINDEX:
    case LB_SELITEMRANGE:
    case LB_SETCARETINDEX:
    case LB_SETITEMHEIGHT:
    case CB_ADDSTRING:
    case CB_DELETESTRING:
    case CB_INSERTSTRING:
    case CB_RESETCONTENT:
    case CB_SELECTSTRING:
    case CB_SETCURSEL:
    case CB_SHOWDROPDOWN:
    case CB_SETEDITSEL:
        if (IsWindow(h)) InvalidateRect(h, nullptr, TRUE);
        break;
    default:
        break;
    }
}

} // namespace w95::user
