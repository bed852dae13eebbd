// Message boxes and beeps. A box is a "#32770" dialog with its text in a Static and its buttons, run
// modally. It is answered by the user's scripted clicks and keys, or from the session's input script: the
// first scripted answer whose text matches, else the script's default answer, presses that button; with
// none of these, the box waits, and a session that can go no further reports a stall naming the box.
#include <algorithm>
#include <cstdio>
#include <string>

#include "w95/sim/input.h"
#include "w95/sim/session.h"
#include "w95/user/controls.h"
#include "w95/user/user.h"

namespace w95 {

namespace {

const char* AnswerName(int id) {
    switch (id) {
    case IDOK:
        return "IDOK";
    case IDCANCEL:
        return "IDCANCEL";
    case IDABORT:
        return "IDABORT";
    case IDRETRY:
        return "IDRETRY";
    case IDIGNORE:
        return "IDIGNORE";
    case IDYES:
        return "IDYES";
    case IDNO:
        return "IDNO";
    case IDCLOSE:
        return "IDCLOSE";
    case IDHELP:
        return "IDHELP";
    default:
        return nullptr;
    }
}

const char* ButtonText(int id) {
    switch (id) {
    case IDOK:
        return "OK";
    case IDCANCEL:
        return "Cancel";
    case IDABORT:
        return "&Abort";
    case IDRETRY:
        return "&Retry";
    case IDIGNORE:
        return "&Ignore";
    case IDYES:
        return "&Yes";
    case IDNO:
        return "&No";
    default:
        return "";
    }
}

// The box's dialog procedure: a button ends the box with its id. Escape and Close end it with IDCANCEL
// when the box has a Cancel button, with IDOK for a box with OK alone, and do nothing otherwise.
INT_PTR BoxProc(HWND h, UINT msg, WPARAM wp, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG: {
        UINT style = static_cast<UINT>(GetWindowLongA(h, DWL_USER));
        if (HWND def = GetDlgItem(h, user::BoxDefaultButton(style))) SetFocus(def);
        return FALSE;
    }
    case WM_COMMAND: {
        if (HIWORD(wp) != BN_CLICKED) return FALSE;
        UINT style = static_cast<UINT>(GetWindowLongA(h, DWL_USER));
        std::vector<int> buttons = user::BoxButtons(style);
        int id = LOWORD(wp);
        bool has = std::find(buttons.begin(), buttons.end(), id) != buttons.end();
        if (!has && id == IDCANCEL && buttons.size() == 1 && buttons[0] == IDOK) {
            id = IDOK;
            has = true;
        }
        if (has) EndDialog(h, id);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

} // namespace

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    sim::Session& s = sim::RequireSession();
    std::string text = lpText ? lpText : "";
    std::string caption = lpCaption ? lpCaption : "Error"; // Windows' title for a box without a caption
    char style[16];
    std::snprintf(style, sizeof style, "0x%08X", uType);
    s.transcript().Add(sim::kind::Box, "[" + caption + "] " + text + " (style " + style + ")");

    // The box is a dialog: its text in a Static, its buttons left to right along the bottom.
    std::vector<int> buttons = user::BoxButtons(uType);
    int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    std::size_t longest = 0, run = 0;
    for (char c : text) {
        run = c == '\n' ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    bool icon = (uType & MB_ICONMASK) != 0;
    short text_x = icon ? 41 : 12;
    short text_w = static_cast<short>(std::clamp<std::size_t>(longest * 4, 60, 400));
    short text_h = static_cast<short>(lines * 8);
    short row_w = static_cast<short>(buttons.size() * 56 - 6);
    short width = static_cast<short>(std::max<int>(text_x + text_w + 12, row_w + 24));
    short button_y = static_cast<short>(std::max<int>(text_h, icon ? 20 : 0) + 20);
    std::vector<DialogItemTemplate> items;
    if (icon) items.push_back(DialogItemTemplate{20, "Static", "", SS_ICON, 0, 12, 10, 20, 20});
    items.push_back(DialogItemTemplate{0xFFFF, "Static", text.c_str(), SS_LEFT | SS_NOPREFIX, 0, text_x, 10,
                                       text_w, text_h});
    int def = user::BoxDefaultButton(uType);
    short x = static_cast<short>((width - row_w) / 2);
    for (int id : buttons) {
        DWORD bs = (id == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP |
                   (id == buttons.front() ? WS_GROUP : 0);
        items.push_back(
            DialogItemTemplate{static_cast<WORD>(id), "Button", ButtonText(id), bs, 0, x, button_y, 50, 14});
        x = static_cast<short>(x + 56);
    }
    DialogTemplate t;
    t.caption = caption.c_str();
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT | DS_NOIDLEMSG |
              ((uType & MB_SYSTEMMODAL) ? DS_SYSMODAL : 0);
    t.ex_style = (uType & (MB_SYSTEMMODAL | MB_TOPMOST)) ? WS_EX_TOPMOST : 0;
    t.cx = width;
    t.cy = static_cast<short>(button_y + 21);
    t.items = items.data();
    t.item_count = static_cast<int>(items.size());

    sim::InputScript& in = sim::Input(s);
    bool bad_answer = false;
    // A scripted answer presses its button as the user would; an answer that is no button of the box is
    // reported and ends the box with nothing.
    auto answer = [&](HWND box, bool take) {
        if (!in.HasBoxAnswer(text)) return false;
        if (!take) return true;
        auto a = in.TakeBoxAnswer(text, uType);
        HWND button = a ? GetDlgItem(box, *a) : nullptr;
        if (a && button && std::find(buttons.begin(), buttons.end(), *a) != buttons.end()) {
            SendMessageA(button, BM_CLICK, 0, 0);
        } else {
            std::string report = "message box '" + text + "' has no button " + std::to_string(a.value_or(0));
            s.transcript().Add(sim::kind::Stall, report);
            if (s.on_stall) s.on_stall(report);
            bad_answer = true;
            EndDialog(box, 0);
        }
        return true;
    };
    // MB_TASKMODAL without an owner: every enabled top-level window of the calling thread is disabled
    // while the box runs, and enabled again when it ends.
    std::vector<HWND> disabled;
    if ((uType & MB_TASKMODAL) && !hWnd) {
        EnumThreadWindows(
            user::CurrentThreadId(),
            [](HWND h, LPARAM lp) -> BOOL {
                if (IsWindowEnabled(h)) reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&disabled));
        for (HWND h : disabled)
            EnableWindow(h, FALSE);
    }
    bool stalled = false;
    // The style reaches the box procedure through DWL_USER, set while the box is created.
    DialogTemplate shown = t;
    INT_PTR r = user::RunDialogModal(
        nullptr, shown, hWnd,
        [](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> INT_PTR {
            if (msg == WM_INITDIALOG) {
                SetWindowLongA(h, DWL_USER, static_cast<LONG>(lp));
                UINT kind = static_cast<UINT>(lp) & MB_ICONMASK;
                LPCSTR id = kind == MB_ICONHAND          ? IDI_HAND
                            : kind == MB_ICONQUESTION    ? IDI_QUESTION
                            : kind == MB_ICONEXCLAMATION ? IDI_EXCLAMATION
                                                         : IDI_ASTERISK;
                if (kind && GetDlgItem(h, 20))
                    SendMessageA(GetDlgItem(h, 20), STM_SETICON,
                                 reinterpret_cast<WPARAM>(LoadIconA(nullptr, id)), 0);
            }
            return BoxProc(h, msg, wp, lp);
        },
        static_cast<LPARAM>(uType), MSGF_MESSAGEBOX, answer, "MessageBox '" + text + "'", &stalled);
    for (HWND h : disabled)
        if (IsWindow(h)) EnableWindow(h, TRUE);
    int result = stalled || bad_answer || r < 0 ? 0 : static_cast<int>(r);
    const char* name = AnswerName(result);
    s.transcript().Add(sim::kind::BoxAnswer, name ? name : std::to_string(result));
    in.RecordBox(
        sim::BoxRecord{caption, text, uType, result, s.current_thread() ? s.current_thread()->id() : 0});
    if (result == 0) SetLastError(ERROR_INVALID_PARAMETER);
    return result;
}

int MessageBoxExA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType, WORD /*wLanguageId*/) {
    return MessageBoxA(hWnd, lpText, lpCaption, uType);
}

BOOL MessageBeep(UINT uType) {
    sim::Session& s = sim::RequireSession();
    std::string sound;
    switch (uType) {
    case 0xFFFFFFFFu:
        sound = "standard";
        break;
    case MB_OK:
        sound = "MB_OK";
        break;
    case MB_ICONHAND:
        sound = "MB_ICONHAND";
        break;
    case MB_ICONQUESTION:
        sound = "MB_ICONQUESTION";
        break;
    case MB_ICONEXCLAMATION:
        sound = "MB_ICONEXCLAMATION";
        break;
    case MB_ICONASTERISK:
        sound = "MB_ICONASTERISK";
        break;
    default: {
        char buf[16];
        std::snprintf(buf, sizeof buf, "0x%08X", uType);
        sound = buf;
    }
    }
    s.transcript().Add(sim::kind::Beep, sound);
    return TRUE;
}

namespace user {

std::vector<int> BoxButtons(UINT style) {
    std::vector<int> b;
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
        b = {IDOK, IDCANCEL};
        break;
    case MB_ABORTRETRYIGNORE:
        b = {IDABORT, IDRETRY, IDIGNORE};
        break;
    case MB_YESNOCANCEL:
        b = {IDYES, IDNO, IDCANCEL};
        break;
    case MB_YESNO:
        b = {IDYES, IDNO};
        break;
    case MB_RETRYCANCEL:
        b = {IDRETRY, IDCANCEL};
        break;
    default:
        b = {IDOK};
        break;
    }
    return b;
}

int BoxDefaultButton(UINT style) {
    std::vector<int> b = BoxButtons(style);
    std::size_t index = (style & MB_DEFMASK) >> 8;
    return index < b.size() ? b[index] : b[0];
}

} // namespace user

} // namespace w95
