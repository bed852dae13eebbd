// The common Open and Save As dialogs: their controls, the structure reached from WM_INITDIALOG, the
// starting folder, typed names, the overwrite prompt, Cancel and refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/sequence.h"
#include "tests/support/test_machine.h"
#include "w95/sim/input.h"
#include "w95/windows.h"

using namespace w95;
using namespace bvtest;

namespace {

constexpr char kFilter[] = "Text Documents (*.txt)\0*.txt\0All Files (*.*)\0*.*\0";

struct Seen {
    SequenceRecorder* rec = nullptr;
    std::string typed_pattern, path, folder;
    std::vector<std::string> listed;
    std::string title, ok_text;
};

Seen* SeenOf(HWND dlg) {
    return reinterpret_cast<Seen*>(GetPropA(dlg, "seen"));
}

UINT_PTR OfnHook(HWND dlg, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_INITDIALOG) {
        auto* ofn = reinterpret_cast<OPENFILENAMEA*>(l);
        auto* seen = reinterpret_cast<Seen*>(ofn->lCustData);
        SetPropA(dlg, "seen", seen);
        if (seen->rec) seen->rec->Add(sim::MessageEvent{sim::MessageEvent::Kind::Sent, dlg, m, 0, 0});
        char buf[MAX_PATH];
        GetWindowTextA(dlg, buf, sizeof buf);
        seen->title = buf;
        GetDlgItemTextA(dlg, IDOK, buf, sizeof buf);
        seen->ok_text = buf;
        LRESULT n = SendDlgItemMessageA(dlg, lst1, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            SendDlgItemMessageA(dlg, lst1, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
            seen->listed.push_back(buf);
        }
        return FALSE;
    }
    Seen* seen = SeenOf(dlg);
    if (seen && m == WM_COMMAND && LOWORD(w) == IDOK) {
        if (seen->rec) seen->rec->Add(sim::MessageEvent{sim::MessageEvent::Kind::Sent, dlg, m, w, 0});
        char buf[MAX_PATH] = {};
        LRESULT n = SendMessageA(dlg, CDM_GETSPEC, sizeof buf, reinterpret_cast<LPARAM>(buf));
        if (seen->rec)
            seen->rec->Add(sim::MessageEvent{sim::MessageEvent::Kind::Sent, dlg, CDM_GETSPEC, 0, n});
        seen->typed_pattern = buf;
        n = SendMessageA(dlg, CDM_GETFILEPATH, sizeof buf, reinterpret_cast<LPARAM>(buf));
        if (seen->rec)
            seen->rec->Add(sim::MessageEvent{sim::MessageEvent::Kind::Sent, dlg, CDM_GETFILEPATH, 0, n});
        seen->path = buf;
        SendMessageA(dlg, CDM_GETFOLDERPATH, sizeof buf, reinterpret_cast<LPARAM>(buf));
        seen->folder = buf;
    }
    if (m == WM_DESTROY) RemovePropA(dlg, "seen");
    return FALSE;
}

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        m.WriteHostFile('C', "DOCS/OLD.TXT", "old");
        m.WriteHostFile('C', "DOCS/NOTES.DOC", "doc");
        m.WriteHostFile('C', "DOCS/LETTERS/A.TXT", "a");
        m.WriteHostFile('C', "OTHER/KEEP.TXT", "k");
        std::memset(file, 0, sizeof file);
        std::memset(&ofn, 0, sizeof ofn);
        ofn.lStructSize = 76;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrFilter = kFilter;
        ofn.nFilterIndex = 1;
        ofn.lpstrInitialDir = "C:\\DOCS";
        ofn.Flags = OFN_ENABLEHOOK | OFN_EXPLORER;
        ofn.lpfnHook = &OfnHook;
        ofn.lCustData = reinterpret_cast<LPARAM>(&seen);
    }
    sim::InputScript& in() { return sim::Input(m.session()); }
    TestMachine m;
    char file[MAX_PATH];
    OPENFILENAMEA ofn;
    Seen seen;
};

TEST_F(FileDialogTest, ASaveAsTypedIntoAndConfirmedEndsWithTheFullPath) {
    SequenceRecorder rec(m.session());
    rec.IgnoreHooks();
    rec.Watch(reinterpret_cast<HWND>(1));
    seen.rec = &rec;
    ofn.Flags |= OFN_OVERWRITEPROMPT;
    in().Type("report.txt");
    in().Key(VK_RETURN);
    ASSERT_TRUE(GetSaveFileNameA(&ofn));
    EXPECT_STREQ(file, "C:\\DOCS\\report.txt");
    EXPECT_EQ(ofn.nFileOffset, 8);
    EXPECT_EQ(ofn.nFileExtension, 15);
    EXPECT_EQ(seen.typed_pattern, "report.txt");
    EXPECT_EQ(seen.path, "C:\\DOCS\\report.txt");
    EXPECT_EQ(seen.folder, "C:\\DOCS");
    EXPECT_EQ(seen.title, "Save As");
    EXPECT_EQ(seen.ok_text, "&Save");
    // Folders first, then the files of the filter.
    EXPECT_EQ(seen.listed, (std::vector<std::string>{"..", "LETTERS", "OLD.TXT"}));
    EXPECT_SEQUENCE(rec, "save as",
                    {Sent(WM_INITDIALOG), SentW(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED)),
                     SentWL(CDM_GETSPEC, 0, 11), SentWL(CDM_GETFILEPATH, 0, 19)});
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(FileDialogTest, AnExistingFileIsReplacedOnlyAfterYes) {
    ofn.Flags |= OFN_OVERWRITEPROMPT;
    in().AnswerBox("already exists", IDNO);
    in().AnswerBox("already exists", IDYES);
    in().Type("old.txt");
    in().Key(VK_RETURN); // No: the dialog stays with the name typed
    in().Key(VK_RETURN); // Yes
    ASSERT_TRUE(GetSaveFileNameA(&ofn));
    EXPECT_STREQ(file, "C:\\DOCS\\old.txt");
    auto boxes = m.session().transcript().Of(sim::kind::Box);
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].text,
              "[Save As] C:\\DOCS\\old.txt already exists.\nDo you want to replace it? (style 0x00000034)");
    EXPECT_EQ(boxes[1].text, "IDNO");
    EXPECT_EQ(boxes[3].text, "IDYES");
}

TEST_F(FileDialogTest, CancelEndsWithNothing) {
    std::strcpy(file, "keep.txt");
    in().Type("other.txt");
    in().Key(VK_ESCAPE);
    EXPECT_FALSE(GetSaveFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_STREQ(file, "keep.txt");
}

TEST_F(FileDialogTest, RefusalsOfTheStructureAndTheBuffer) {
    ofn.lStructSize = 40;
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
    EXPECT_FALSE(GetOpenFileNameA(nullptr));
    ofn.lStructSize = 76;
    ofn.nMaxFile = 8;
    in().Type("report.txt");
    in().Key(VK_RETURN);
    EXPECT_FALSE(GetSaveFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
}

TEST_F(FileDialogTest, OpenFindsExistingFilesOnlyAndNavigatesIntoFolders) {
    ofn.Flags |= OFN_FILEMUSTEXIST;
    ofn.lpstrTitle = "Open Notes";
    in().AnswerBox("File not found", IDOK);
    in().Type("missing.txt");
    in().Key(VK_RETURN);
    for (int i = 0; i < 11; ++i)
        in().Key(VK_BACK);
    in().Type("letters");
    in().Key(VK_RETURN); // a folder name opens the folder
    in().Type("a.txt");
    in().Key(VK_RETURN);
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    EXPECT_STREQ(file, "C:\\DOCS\\letters\\a.txt");
    EXPECT_EQ(seen.title, "Open Notes");
    EXPECT_EQ(seen.ok_text, "&Open");
    EXPECT_EQ(m.session().transcript().Of(sim::kind::Box).size(), 2u);
}

struct Recognised {
    std::vector<std::string> controls;
    OPENFILENAMEA* ofn = nullptr;
    std::string cls;
};

LRESULT RedirectOnInit(int code, WPARAM w, LPARAM l) {
    auto* cwp = reinterpret_cast<CWPSTRUCT*>(l);
    if (code >= 0 && cwp->message == WM_INITDIALOG) {
        auto* r = reinterpret_cast<Recognised*>(GetPropA(GetDesktopWindow(), "recognised"));
        char cls[64];
        GetClassNameA(cwp->hwnd, cls, sizeof cls);
        r->cls = cls;
        for (HWND c = GetWindow(cwp->hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            GetClassNameA(c, cls, sizeof cls);
            char id[16];
            std::snprintf(id, sizeof id, "0x%X ", GetDlgCtrlID(c));
            r->controls.push_back(id + std::string(cls));
        }
        // lParam leads to the structure: it points at the structure's pointer.
        OPENFILENAMEA* ofn = nullptr;
        std::memcpy(&ofn, reinterpret_cast<const void*>(cwp->lParam), sizeof ofn);
        r->ofn = ofn;
        if (ofn && ofn->lStructSize == 76) ofn->lpstrInitialDir = "C:\\OTHER";
    }
    return CallNextHookEx(nullptr, code, w, l);
}

TEST_F(FileDialogTest, AHookSeesTheStandardControlsAndTheStructureAndMovesTheStartingFolder) {
    Recognised r;
    SetPropA(GetDesktopWindow(), "recognised", &r);
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, &RedirectOnInit, nullptr, GetCurrentThreadId());
    ofn.Flags = OFN_OVERWRITEPROMPT; // no hook procedure of the caller
    ofn.lpfnHook = nullptr;
    in().Type("x.txt");
    in().Key(VK_RETURN);
    ASSERT_TRUE(GetSaveFileNameA(&ofn));
    UnhookWindowsHookEx(hook);
    RemovePropA(GetDesktopWindow(), "recognised");
    EXPECT_EQ(r.cls, "#32770");
    EXPECT_EQ(r.ofn, &ofn);
    EXPECT_EQ(r.controls,
              (std::vector<std::string>{"0x443 Static", "0x471 ComboBox", "0x440 Static", "0x460 ListBox",
                                        "0x442 Static", "0x480 Edit", "0x441 Static", "0x470 ComboBox",
                                        "0x410 Button", "0x1 Button", "0x2 Button", "0x40E Button"}));
    EXPECT_STREQ(file, "C:\\OTHER\\x.txt");
}

} // namespace
