// Standard controls: messages, states and the notifications their parents hear.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/w95/user/control_parent.h"

using namespace w95;
using namespace bvtest;

namespace {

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

} // namespace
