// Standard and common controls: messages, states and the notifications their parents hear, with drags
// and label edits started by scripted mouse and keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/sequence.h"
#include "tests/support/test_machine.h"
#include "w95/sim/input.h"
#include "w95/windows.h"

using namespace w95;
using namespace bvtest;

namespace {

struct Heard {
    std::vector<std::string> lines;
    LRESULT answer_begin_edit = FALSE;
    LRESULT answer_end_edit = TRUE;
};

std::string Code(UINT code) {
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

LRESULT ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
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

HWND FillList(HWND lv) {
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

TEST_F(ControlsTest, AListViewDragStartsFromAMouseDownAndMove) {
    HWND lv = FillList(Child("SysListView32", LVS_REPORT | LVS_EDITLABELS, 5));
    POINT p = Screen(lv, 20, 16 + 8); // item 1
    in().ButtonDown(p.x, p.y);
    in().MouseMove(p.x + 12, p.y + 3);
    in().ButtonUp(p.x + 12, p.y + 3);
    Pump();
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"LVN_ITEMCHANGED 1 0->3", "LVN_BEGINDRAG 1 param 101"}));
    EXPECT_EQ(SendMessageA(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
    EXPECT_EQ(SendMessageA(lv, LVM_GETSELECTEDCOUNT, 0, 0), 1);

    // The right button: a right drag.
    heard.lines.clear();
    p = Screen(lv, 20, 8); // item 0
    in().ButtonDown(p.x, p.y, sim::InputEvent::Button::Right);
    in().MouseMove(p.x, p.y + 30);
    in().ButtonUp(p.x, p.y + 30, sim::InputEvent::Button::Right);
    Pump();
    ASSERT_FALSE(heard.lines.empty());
    EXPECT_EQ(heard.lines.back(), "LVN_BEGINRDRAG 0 param 100");
}

TEST_F(ControlsTest, AClickOnTheSelectedItemEditsItsLabelAndEnterCommitsIt) {
    HWND lv = FillList(Child("SysListView32", LVS_REPORT | LVS_EDITLABELS, 5));
    POINT p = Screen(lv, 20, 8 + 32); // item 2
    in().Click(p.x, p.y);             // selects
    in().Click(p.x, p.y);             // edits
    in().Type("Delta");
    in().Key(VK_RETURN);
    Pump();
    EXPECT_EQ(heard.lines,
              (std::vector<std::string>{"LVN_ITEMCHANGED 2 0->3", "NM_CLICK", "NM_CLICK",
                                        "LVN_BEGINLABELEDITA 2 Gamma", "LVN_ENDLABELEDITA 2 Delta"}));
    char text[16];
    LVITEMA it{};
    it.pszText = text;
    it.cchTextMax = sizeof text;
    SendMessageA(lv, LVM_GETITEMTEXTA, 2, reinterpret_cast<LPARAM>(&it));
    EXPECT_STREQ(text, "Delta");
    EXPECT_EQ(SendMessageA(lv, LVM_GETEDITCONTROL, 0, 0), 0);

    // A parent refusing the edit (result 1) gets no edit control; F2 asks as the click does.
    heard.lines.clear();
    heard.answer_begin_edit = TRUE;
    in().Key(VK_F2);
    Pump();
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"LVN_KEYDOWN 113", "LVN_BEGINLABELEDITA 2 Delta"}));
    EXPECT_EQ(SendMessageA(lv, LVM_GETEDITCONTROL, 0, 0), 0);
}

TEST_F(ControlsTest, ListViewStatesAndSearches) {
    HWND lv = FillList(Child("SysListView32", LVS_REPORT, 5));
    LVITEMA st{};
    st.stateMask = LVIS_SELECTED | LVIS_DROPHILITED;
    st.state = LVIS_SELECTED;
    SendMessageA(lv, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&st));
    SendMessageA(lv, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&st));
    st.state = LVIS_DROPHILITED;
    st.stateMask = LVIS_DROPHILITED;
    SendMessageA(lv, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&st));
    EXPECT_EQ(SendMessageA(lv, LVM_GETSELECTEDCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageA(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 0);
    EXPECT_EQ(SendMessageA(lv, LVM_GETNEXTITEM, 0, LVNI_SELECTED), 2);
    EXPECT_EQ(SendMessageA(lv, LVM_GETNEXTITEM, 2, LVNI_SELECTED), -1);
    EXPECT_EQ(SendMessageA(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_DROPHILITED), 1);
    // Clearing every item at once (as a refusal does).
    st.state = 0;
    st.stateMask = LVIS_SELECTED | LVIS_FOCUSED | LVIS_DROPHILITED;
    SendMessageA(lv, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&st));
    EXPECT_EQ(SendMessageA(lv, LVM_GETSELECTEDCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageA(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_DROPHILITED), -1);
    LVFINDINFOA fi{};
    fi.flags = LVFI_PARAM;
    fi.lParam = 102;
    EXPECT_EQ(SendMessageA(lv, LVM_FINDITEMA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&fi)), 2);
    LVITEMA get{};
    get.mask = LVIF_PARAM;
    get.iItem = 7;
    EXPECT_FALSE(SendMessageA(lv, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&get)));
}

LRESULT RefuseLockedProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NOTIFY) {
        auto* nm = reinterpret_cast<NMTREEVIEWA*>(l);
        // Items with lParam 66 are locked: the caret may not move there nor may they expand.
        if ((nm->hdr.code == TVN_SELCHANGINGA || nm->hdr.code == TVN_ITEMEXPANDINGA) &&
            nm->itemNew.lParam == 66) {
            ParentProc(h, m, w, l);
            return TRUE;
        }
    }
    return ParentProc(h, m, w, l);
}

TEST_F(ControlsTest, TreeViewCaretExpansionRefusalsAndDrags) {
    SetWindowLongPtrA(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RefuseLockedProc));
    HWND tv = Child("SysTreeView32", TVS_HASBUTTONS | TVS_EDITLABELS, 6);
    auto insert = [&](HTREEITEM p, const char* text, LPARAM param) {
        TVINSERTSTRUCTA is{};
        is.hParent = p;
        is.hInsertAfter = TVI_LAST;
        is.item.mask = TVIF_TEXT | TVIF_PARAM;
        is.item.pszText = const_cast<char*>(text);
        is.item.lParam = param;
        return reinterpret_cast<HTREEITEM>(
            SendMessageA(tv, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&is)));
    };
    HTREEITEM root = insert(TVI_ROOT, "My Computer", 1);
    HTREEITEM c = insert(root, "C:", 2);
    HTREEITEM locked = insert(root, "Control Panel", 66);
    insert(c, "WINDOWS", 3);
    EXPECT_EQ(SendMessageA(tv, TVM_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(
                  SendMessageA(tv, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(root))),
              c);
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(
                  SendMessageA(tv, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(c))),
              locked);
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(
                  SendMessageA(tv, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(c))),
              root);

    EXPECT_TRUE(SendMessageA(tv, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(root)));
    EXPECT_TRUE(SendMessageA(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root)));
    EXPECT_FALSE(SendMessageA(tv, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(locked)));
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageA(tv, TVM_GETNEXTITEM, TVGN_CARET, 0)), root);
    heard.lines.clear();

    // Keys: down to C:, down to the locked item (refused), right on C: expands it.
    SetFocus(tv);
    in().Key(VK_DOWN);
    in().Key(VK_DOWN);
    in().Key(VK_UP);
    Pump();
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageA(tv, TVM_GETNEXTITEM, TVGN_CARET, 0)), root);
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"TVN_KEYDOWN", "TVN_SELCHANGINGA action 2 param 2",
                                                     "TVN_KEYDOWN", "TVN_SELCHANGINGA action 2 param 66",
                                                     "TVN_KEYDOWN", "TVN_SELCHANGINGA action 2 param 1"}));
    // Drop highlight and a drag of C: (the second visible row).
    SendMessageA(tv, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(c));
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageA(tv, TVM_GETNEXTITEM, TVGN_DROPHILITE, 0)), c);
    SendMessageA(tv, TVM_SELECTITEM, TVGN_DROPHILITE, 0);
    heard.lines.clear();
    POINT p = Screen(tv, 20, 16 + 8);
    in().ButtonDown(p.x, p.y);
    in().MouseMove(p.x + 20, p.y);
    in().ButtonUp(p.x + 20, p.y);
    Pump();
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"TVN_SELCHANGINGA action 1 param 2",
                                                     "TVN_BEGINDRAGA action 0 param 2"}));
    // A double click on the locked item asks to toggle it; the refusal keeps it closed.
    heard.lines.clear();
    p = Screen(tv, 20, 32 + 8);
    in().DoubleClick(p.x, p.y);
    Pump();
    ASSERT_FALSE(heard.lines.empty());
    EXPECT_EQ(heard.lines.back(), "TVN_ITEMEXPANDINGA action 3 param 66");
}

TEST_F(ControlsTest, ButtonsCheckAndPush) {
    HWND check = Child("Button", BS_AUTOCHECKBOX, 11, 10, 10, 80, 16);
    HWND r1 = Child("Button", BS_AUTORADIOBUTTON | WS_GROUP, 12, 10, 30, 80, 16);
    HWND r2 = Child("Button", BS_AUTORADIOBUTTON, 13, 10, 50, 80, 16);
    HWND push = Child("Button", BS_PUSHBUTTON, 14, 10, 70, 80, 16);
    POINT p = Screen(check, 5, 5);
    in().Click(p.x, p.y);
    p = Screen(r2, 5, 5);
    in().Click(p.x, p.y);
    Pump();
    EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageA(r2, BM_GETCHECK, 0, 0), BST_CHECKED);
    SendMessageA(r1, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageA(r1, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageA(r2, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    SendMessageA(push, BM_SETSTATE, TRUE, 0);
    EXPECT_EQ(SendMessageA(push, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
    SendMessageA(push, BM_SETSTATE, FALSE, 0);
    EXPECT_EQ(SendMessageA(push, BM_GETSTATE, 0, 0) & BST_PUSHED, 0u);
    EXPECT_EQ(heard.lines,
              (std::vector<std::string>{"Button 11 code 0", "Button 13 code 0", "Button 12 code 0"}));
    // A disabled button is not clicked.
    EnableWindow(push, FALSE);
    SendMessageA(push, BM_CLICK, 0, 0);
    EXPECT_EQ(heard.lines.size(), 3u);
}

TEST_F(ControlsTest, EditLimitPasswordAndReadOnly) {
    HWND e = Child("Edit", ES_PASSWORD | ES_AUTOHSCROLL, 20, 10, 10, 100, 20);
    SendMessageA(e, EM_LIMITTEXT, 4, 0);
    SetFocus(e);
    heard.lines.clear();
    in().Type("secret");
    Pump();
    char buf[16];
    GetWindowTextA(e, buf, sizeof buf);
    EXPECT_STREQ(buf, "secr");
    EXPECT_EQ(SendMessageA(e, EM_GETPASSWORDCHAR, 0, 0), '*');
    EXPECT_EQ(std::count(heard.lines.begin(), heard.lines.end(), "Edit 20 code 1281"), 2); // EN_MAXTEXT
    SendMessageA(e, EM_SETSEL, 1, 3);
    DWORD a = 0, b = 0;
    SendMessageA(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 3u);
    SendMessageA(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("X"));
    GetWindowTextA(e, buf, sizeof buf);
    EXPECT_STREQ(buf, "sXr");
    SendMessageA(e, EM_SETREADONLY, TRUE, 0);
    in().Type("z");
    Pump();
    GetWindowTextA(e, buf, sizeof buf);
    EXPECT_STREQ(buf, "sXr");
    EXPECT_FALSE(m.session().transcript().Of(sim::kind::Beep).empty());
}

TEST_F(ControlsTest, ListBoxSelectionAndItemData) {
    HWND single = Child("ListBox", LBS_NOTIFY | LBS_SORT, 30);
    for (const char* s : {"pear", "Apple", "fig"})
        SendMessageA(single, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    char buf[16];
    SendMessageA(single, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buf));
    EXPECT_STREQ(buf, "Apple");
    EXPECT_EQ(
        SendMessageA(single, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("FIG")),
        1);
    EXPECT_EQ(SendMessageA(single, LB_SETITEMDATA, 2, 77), TRUE);
    EXPECT_EQ(SendMessageA(single, LB_GETITEMDATA, 2, 0), 77);
    EXPECT_EQ(SendMessageA(single, LB_GETTEXT, 9, reinterpret_cast<LPARAM>(buf)), LB_ERR);
    POINT p = Screen(single, 5, 13 + 4); // the second row
    in().Click(p.x, p.y);
    Pump();
    EXPECT_EQ(SendMessageA(single, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(heard.lines.back(), "ListBox 30 code 1"); // LBN_SELCHANGE
    EXPECT_EQ(SendMessageA(single, LB_GETSELCOUNT, 0, 0), LB_ERR);

    HWND multi = Child("ListBox", LBS_MULTIPLESEL, 31, 220, 10, 60, 60);
    for (const char* s : {"a", "b", "c"})
        SendMessageA(multi, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessageA(multi, LB_SETSEL, TRUE, 0);
    SendMessageA(multi, LB_SETSEL, TRUE, 2);
    int items[4] = {};
    EXPECT_EQ(SendMessageA(multi, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(items)), 2);
    EXPECT_EQ(items[1], 2);
    EXPECT_EQ(SendMessageA(multi, LB_SETCURSEL, 1, 0), LB_ERR);
}

TEST_F(ControlsTest, ADropDownComboOpensAComboLBoxAndAClickInItChooses) {
    HWND combo = Child("ComboBox", CBS_DROPDOWNLIST, 40, 10, 10, 120, 100);
    for (const char* s : {"Guests", "Staff", "Pupils"})
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    heard.lines.clear();
    SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    // The dropped list is a window of its own, below the combo box.
    RECT cr;
    GetWindowRect(combo, &cr);
    HWND list = WindowFromPoint(POINT{cr.left + 5, cr.bottom + 5});
    char cls[32];
    GetClassNameA(list, cls, sizeof cls);
    EXPECT_STREQ(cls, "ComboLBox");
    in().Click(cr.left + 5, cr.bottom + 1 + 13 + 5); // the second item
    Pump();
    EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
    char text[16];
    GetWindowTextA(combo, text, sizeof text);
    EXPECT_STREQ(text, "Staff");
    // CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"ComboBox 40 code 7", "ComboBox 40 code 1",
                                                     "ComboBox 40 code 9", "ComboBox 40 code 8"}));
}

TEST_F(ControlsTest, ProgressBarAndAnimation) {
    HWND pb = Child("msctls_progress32", 0, 50);
    SendMessageA(pb, PBM_SETRANGE, 0, MAKELPARAM(0, 20));
    SendMessageA(pb, PBM_SETSTEP, 8, 0);
    SendMessageA(pb, PBM_STEPIT, 0, 0);
    SendMessageA(pb, PBM_STEPIT, 0, 0);
    EXPECT_EQ(SendMessageA(pb, PBM_STEPIT, 0, 0), 16);
    EXPECT_EQ(SendMessageA(pb, PBM_SETPOS, 50, 0), 4); // wrapped past the end; positions are kept in range
    EXPECT_EQ(SendMessageA(pb, PBM_SETPOS, 0, 0), 20);
    HWND an = Child("SysAnimate32", 0, 51);
    EXPECT_FALSE(SendMessageA(an, ACM_PLAY, static_cast<WPARAM>(-1), MAKELPARAM(0, 0xFFFF)));
    SendMessageA(an, ACM_OPENA, 0, reinterpret_cast<LPARAM>(MAKEINTRESOURCEA(103)));
    EXPECT_TRUE(SendMessageA(an, ACM_PLAY, static_cast<WPARAM>(-1), MAKELPARAM(0, 0xFFFF)));
    EXPECT_TRUE(SendMessageA(an, ACM_STOP, 0, 0));
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"SysAnimate32 51 code 1", "SysAnimate32 51 code 2"}));
}

} // namespace
