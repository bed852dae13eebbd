// Message boxes and beeps. A box is answered from the session's input script: the first scripted answer
// whose text matches, else the script's default answer; with neither, the box waits for one, and a
// session that can go no further reports a stall naming the box.
#include <algorithm>
#include <cstdio>
#include <string>

#include "w95/sim/input.h"
#include "w95/sim/session.h"
#include "w95/user/internal.h"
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

} // namespace

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    sim::Session& s = sim::RequireSession();
    std::string text = lpText ? lpText : "";
    std::string caption = lpCaption ? lpCaption : "Error"; // Windows' title for a box without a caption
    char style[16];
    std::snprintf(style, sizeof style, "0x%08X", uType);
    s.transcript().Add("box", "[" + caption + "] " + text + " (style " + style + ")");

    sim::InputScript& in = sim::Input(s);
    int answer = 0;
    if (user::RunBoxLoop(hWnd, text, [&] { return in.HasBoxAnswer(text); })) {
        auto a = in.TakeBoxAnswer(text, uType);
        std::vector<int> buttons = user::BoxButtons(uType);
        if (a && std::find(buttons.begin(), buttons.end(), *a) != buttons.end()) {
            answer = *a;
        } else {
            std::string report = "message box '" + text + "' has no button " + std::to_string(a.value_or(0));
            s.transcript().Add("stall", report);
            if (s.on_stall) s.on_stall(report);
        }
    }
    const char* name = AnswerName(answer);
    s.transcript().Add("box.answer", name ? name : std::to_string(answer));
    in.RecordBox(
        sim::BoxRecord{caption, text, uType, answer, s.current_thread() ? s.current_thread()->id() : 0});
    if (answer == 0) SetLastError(ERROR_INVALID_PARAMETER);
    return answer;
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
    s.transcript().Add("beep", sound);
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
