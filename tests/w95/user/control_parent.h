// A parent window for control tests: it records the notifications and commands its controls send, and
// answers label-edit notifications as a test asks. Used by the standard-control and common-control tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/sequence.h"
#include "tests/support/test_machine.h"
#include "w95/sim/input.h"
#include "w95/windows.h"

namespace bvtest {

// The fixture reads like the tests that use it: Win32 names unqualified.
using namespace w95;

struct Heard {
    std::vector<std::string> lines;
    LRESULT answer_begin_edit = FALSE;
    LRESULT answer_end_edit = TRUE;
};

inline std::string Code(UINT code) {
    switch (code) {
    case NM_CLICK:
        return "NM_CLICK";
    case NM_RCLICK:
        return "NM_RCLICK";
    case NM_DBLCLK:
        return "NM_DBLCLK";
    case NM_SETFOCUS:
        return "NM_SETFOCUS";
    case NM_KILLFOCUS:
        return "NM_KILLFOCUS";
    case LVN_ITEMCHANGING:
        return "LVN_ITEMCHANGING";
    case LVN_ITEMCHANGED:
        return "LVN_ITEMCHANGED";
    case LVN_INSERTITEM:
        return "LVN_INSERTITEM";
    case LVN_BEGINDRAG:
        return "LVN_BEGINDRAG";
    case LVN_BEGINRDRAG:
        return "LVN_BEGINRDRAG";
    case LVN_BEGINLABELEDITA:
        return "LVN_BEGINLABELEDITA";
    case LVN_ENDLABELEDITA:
        return "LVN_ENDLABELEDITA";
    case LVN_KEYDOWN:
        return "LVN_KEYDOWN";
    case TVN_SELCHANGINGA:
        return "TVN_SELCHANGINGA";
    case TVN_SELCHANGEDA:
        return "TVN_SELCHANGEDA";
    case TVN_ITEMEXPANDINGA:
        return "TVN_ITEMEXPANDINGA";
    case TVN_ITEMEXPANDEDA:
        return "TVN_ITEMEXPANDEDA";
    case TVN_BEGINDRAGA:
        return "TVN_BEGINDRAGA";
    case TVN_BEGINRDRAGA:
        return "TVN_BEGINRDRAGA";
    case TVN_KEYDOWN:
        return "TVN_KEYDOWN";
    case TVN_BEGINLABELEDITA:
        return "TVN_BEGINLABELEDITA";
    case TVN_ENDLABELEDITA:
        return "TVN_ENDLABELEDITA";
    default:
        return std::to_string(static_cast<int>(code));
    }
}

inline LRESULT ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* heard = reinterpret_cast<Heard*>(GetWindowLongPtrA(h, GWLP_USERDATA));
    if (heard && m == WM_NOTIFY) {
        auto* hdr = reinterpret_cast<NMHDR*>(l);
        std::string line = Code(hdr->code);
        switch (hdr->code) {
        case LVN_ITEMCHANGED: {
            auto* nm = reinterpret_cast<NMLISTVIEW*>(l);
            line += " " + std::to_string(nm->iItem) + " " + std::to_string(nm->uOldState) + "->" +
                    std::to_string(nm->uNewState);
            break;
        }
        case LVN_BEGINDRAG:
        case LVN_BEGINRDRAG: {
            auto* nm = reinterpret_cast<NMLISTVIEW*>(l);
            line += " " + std::to_string(nm->iItem) + " param " + std::to_string(nm->lParam);
            break;
        }
        case LVN_BEGINLABELEDITA:
        case LVN_ENDLABELEDITA: {
            auto* di = reinterpret_cast<NMLVDISPINFOA*>(l);
            line +=
                " " + std::to_string(di->item.iItem) + " " + (di->item.pszText ? di->item.pszText : "(null)");
            heard->lines.push_back(line);
            return hdr->code == LVN_BEGINLABELEDITA ? heard->answer_begin_edit : heard->answer_end_edit;
        }
        case LVN_KEYDOWN:
            line += " " + std::to_string(reinterpret_cast<NMLVKEYDOWN*>(l)->wVKey);
            break;
        case TVN_SELCHANGINGA:
        case TVN_ITEMEXPANDINGA:
        case TVN_BEGINDRAGA:
        case TVN_BEGINRDRAGA: {
            auto* nm = reinterpret_cast<NMTREEVIEWA*>(l);
            line += " action " + std::to_string(nm->action) + " param " + std::to_string(nm->itemNew.lParam);
            break;
        }
        case NM_SETFOCUS:
        case NM_KILLFOCUS:
        case LVN_ITEMCHANGING:
        case LVN_INSERTITEM:
        case TVN_SELCHANGEDA:
        case TVN_ITEMEXPANDEDA:
            return 0; // not kept: these tests look at the others
        default:
            break;
        }
        heard->lines.push_back(line);
        return 0;
    }
    if (heard && m == WM_COMMAND && l) {
        char cls[32];
        GetClassNameA(reinterpret_cast<HWND>(l), cls, sizeof cls);
        heard->lines.push_back(std::string(cls) + " " + std::to_string(LOWORD(w)) + " code " +
                               std::to_string(HIWORD(w)));
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &ParentProc;
        wc.lpszClassName = "ControlParent";
        RegisterClassA(&wc);
        parent = CreateWindowExA(0, "ControlParent", "Parent", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200,
                                 nullptr, nullptr, nullptr, nullptr);
        SetWindowLongPtrA(parent, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&heard));
    }
    void TearDown() override { DestroyWindow(parent); }
    HWND Child(const char* cls, DWORD style, int id, int x = 10, int y = 10, int cx = 200, int cy = 100) {
        return CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    }
    void Pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    POINT Screen(HWND h, int x, int y) {
        POINT p{x, y};
        ClientToScreen(h, &p);
        return p;
    }
    sim::InputScript& in() { return sim::Input(m.session()); }
    TestMachine m;
    HWND parent = nullptr;
    Heard heard;
};

inline HWND FillList(HWND lv) {
    const char* names[] = {"Alpha", "Beta", "Gamma"};
    for (int i = 0; i < 3; ++i) {
        LVITEMA it{};
        it.mask = LVIF_TEXT | LVIF_PARAM;
        it.iItem = i;
        it.pszText = const_cast<char*>(names[i]);
        it.lParam = 100 + i;
        SendMessageA(lv, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it));
    }
    return lv;
}

} // namespace bvtest
