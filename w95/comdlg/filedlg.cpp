// The common Open and Save As dialogs: a "#32770" dialog with the standard control ids, listing a folder
// through the file calls. Its WM_INITDIALOG lParam points at a record that begins with the
// OPENFILENAMEA pointer, so that a hook seeing the message can find (and change) the structure before
// the dialog reads its starting folder.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "w95/comdlg/comdlg.h"
#include "w95/fs/fs.h"
#include "w95/sim/session.h"
#include "w95/text/ansi_case.h"
#include "w95/user/controls.h"

namespace w95 {

namespace {

struct ComdlgError {
    DWORD code = 0;
};

DWORD& LastError() {
    return sim::ThreadLocal<ComdlgError>().code;
}

// What WM_INITDIALOG's lParam points at: the structure pointer first.
struct FileDialogRecord {
    LPOPENFILENAMEA ofn = nullptr;
    bool save = false;
    std::string folder;                // the folder shown, without a trailing backslash except at a root
    std::vector<std::string> patterns; // of the current filter
    std::string title;
};

inline constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK;

const DialogItemTemplate kItems[] = {
    {stc4, "Static", "Look &in:", SS_LEFT, 0, 6, 8, 40, 8},
    {cmb2, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 50, 6, 140, 100},
    {stc1, "Static", "", SS_LEFT, 0, 6, 22, 40, 8, true},
    {lst1, "ListBox", "", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, 6, 24, 248, 88},
    {stc3, "Static", "File &name:", SS_LEFT, 0, 6, 118, 50, 8},
    {edt1, "Edit", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, 60, 116, 130, 12},
    {stc2, "Static", "Files of &type:", SS_LEFT, 0, 6, 136, 50, 8},
    {cmb1, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 60, 134, 130, 60},
    {chx1, "Button", "Open as &read-only", BS_AUTOCHECKBOX | WS_TABSTOP, 0, 60, 150, 100, 10},
    {IDOK, "Button", "&Open", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 0, 200, 116, 50, 14},
    {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 0, 200, 134, 50, 14},
    {pshHelp, "Button", "&Help", BS_PUSHBUTTON | WS_TABSTOP, 0, 200, 150, 50, 14},
};

bool WildMatch(const char* p, const char* s) {
    for (;;) {
        if (*p == '\0') return *s == '\0';
        if (*p == '*') {
            while (*p == '*')
                ++p;
            if (*p == '\0') return true;
            for (; *s; ++s)
                if (WildMatch(p, s)) return true;
            // "*.*" also matches names without an extension
            return std::strcmp(p, ".*") == 0 || WildMatch(p, s);
        }
        if (*s == '\0') return std::strcmp(p, ".*") == 0;
        if (*p != '?' && text::AnsiUpper(*p) != text::AnsiUpper(*s)) return false;
        ++p;
        ++s;
    }
}

std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::size_t a = 0;
    for (;;) {
        std::size_t b = s.find(sep, a);
        std::string part = s.substr(a, b == std::string::npos ? std::string::npos : b - a);
        while (!part.empty() && part.front() == ' ')
            part.erase(part.begin());
        while (!part.empty() && part.back() == ' ')
            part.pop_back();
        if (!part.empty()) out.push_back(part);
        if (b == std::string::npos) return out;
        a = b + 1;
    }
}

// The filter pairs of lpstrFilter: description, patterns.
std::vector<std::pair<std::string, std::string>> Filters(LPCSTR f) {
    std::vector<std::pair<std::string, std::string>> out;
    if (!f) return out;
    while (*f) {
        std::string text = f;
        f += text.size() + 1;
        if (!*f) break;
        std::string pat = f;
        f += pat.size() + 1;
        out.emplace_back(text, pat);
    }
    return out;
}

std::string FullPath(const std::string& path) {
    char buf[MAX_PATH];
    DWORD n = GetFullPathNameA(path.c_str(), sizeof buf, buf, nullptr);
    if (n == 0 || n >= sizeof buf) return path;
    return buf;
}

bool IsDirectory(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string Join(const std::string& folder, const std::string& name) {
    if (name.size() >= 2 && (name[1] == ':' || (name[0] == '\\' && name[1] == '\\'))) return FullPath(name);
    if (!name.empty() && name[0] == '\\') return FullPath(folder.substr(0, 2) + name);
    std::string base = folder;
    if (!base.empty() && base.back() != '\\') base += '\\';
    return FullPath(base + name);
}

std::string Trim(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    while (!s.empty() && s.front() == ' ')
        s.erase(s.begin());
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    return s;
}

FileDialogRecord* RecordOf(HWND dlg) {
    return reinterpret_cast<FileDialogRecord*>(GetWindowLongPtrA(dlg, DWL_USER));
}

void Fill(HWND dlg, FileDialogRecord& r) {
    HWND list = GetDlgItem(dlg, lst1);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    std::vector<std::string> dirs, files;
    WIN32_FIND_DATAA fd;
    std::string base = r.folder;
    if (!base.empty() && base.back() != '\\') base += '\\';
    HANDLE h = FindFirstFileA((base + "*.*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = fd.cFileName;
            if (name == "." || name == "..") continue;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) continue;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                dirs.push_back(name);
            } else if (r.patterns.empty() ||
                       std::any_of(r.patterns.begin(), r.patterns.end(), [&](const std::string& p) {
                           return WildMatch(p.c_str(), name.c_str());
                       })) {
                files.push_back(name);
            }
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    auto iless = [](const std::string& a, const std::string& b) { return text::AnsiCompareNoCase(a, b) < 0; };
    std::sort(dirs.begin(), dirs.end(), iless);
    std::sort(files.begin(), files.end(), iless);
    if (r.folder.size() > 3) {
        LRESULT i = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(".."));
        SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(i), 1);
    }
    for (const auto& d : dirs) {
        LRESULT i = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(d.c_str()));
        SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(i), 1);
    }
    for (const auto& f : files)
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));

    // The folder box: the drives, and the folder shown with the folders above it.
    HWND look = GetDlgItem(dlg, cmb2);
    SendMessageA(look, CB_RESETCONTENT, 0, 0);
    DWORD drives = GetLogicalDrives();
    for (int d = 0; d < 26; ++d) {
        if (!(drives & (1u << d))) continue;
        std::string root = std::string(1, static_cast<char>('A' + d)) + ":\\";
        SendMessageA(look, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(root.c_str()));
        if (!r.folder.empty() && text::AnsiUpper(r.folder[0]) == 'A' + d) {
            std::string so_far = root.substr(0, 2);
            for (const auto& part : Split(r.folder.size() > 3 ? r.folder.substr(3) : "", '\\')) {
                so_far += "\\" + part;
                SendMessageA(look, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(so_far.c_str()));
            }
        }
    }
    LRESULT at = SendMessageA(look, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                              reinterpret_cast<LPARAM>(r.folder.c_str()));
    SendMessageA(look, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

void Navigate(HWND dlg, FileDialogRecord& r, const std::string& folder) {
    r.folder = FullPath(folder);
    if (r.folder.size() > 3 && r.folder.back() == '\\') r.folder.pop_back();
    Fill(dlg, r);
}

void SetPatterns(FileDialogRecord& r, const std::string& typed_pattern) {
    r.patterns = Split(typed_pattern, ';');
}

// Writes the chosen path into the caller's structure; false when lpstrFile is too small.
bool StoreResult(FileDialogRecord& r, const std::string& path) {
    LPOPENFILENAMEA ofn = r.ofn;
    if (!ofn->lpstrFile || ofn->nMaxFile <= path.size()) {
        if (ofn->lpstrFile && ofn->nMaxFile >= 2) {
            WORD need = static_cast<WORD>(std::min<std::size_t>(path.size() + 1, 0xFFFF));
            std::memcpy(ofn->lpstrFile, &need, 2);
        }
        LastError() = FNERR_BUFFERTOOSMALL;
        return false;
    }
    std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    if ((ofn->Flags & OFN_ALLOWMULTISELECT) && (ofn->Flags & OFN_EXPLORER) && ofn->nMaxFile > path.size() + 1)
        ofn->lpstrFile[path.size() + 1] = '\0'; // a list of one, ending in two terminators
    std::size_t slash = path.find_last_of('\\');
    std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = path.find_last_of('.');
    ofn->nFileOffset = static_cast<WORD>(name);
    ofn->nFileExtension = static_cast<WORD>(dot != std::string::npos && dot > name ? dot + 1 : path.size());
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0)
        user::CopyOut(path.substr(name), ofn->lpstrFileTitle, static_cast<int>(ofn->nMaxFileTitle));
    if (!(ofn->Flags & OFN_NOCHANGEDIR)) SetCurrentDirectoryA(r.folder.c_str());
    return true;
}

void Confirm(HWND dlg, FileDialogRecord& r) {
    LPOPENFILENAMEA ofn = r.ofn;
    char buf[MAX_PATH];
    GetDlgItemTextA(dlg, edt1, buf, sizeof buf);
    std::string typed_pattern = Trim(buf);
    if (typed_pattern.empty()) {
        HWND list = GetDlgItem(dlg, lst1);
        LRESULT sel = SendMessageA(list, LB_GETCURSEL, 0, 0);
        if (sel >= 0) {
            LRESULT n = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(sel), 0);
            std::string item(static_cast<std::size_t>(n) + 1, '\0');
            SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(item.data()));
            item.resize(static_cast<std::size_t>(n));
            if (SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0) == 1) {
                Navigate(dlg, r, Join(r.folder, item));
                return;
            }
            typed_pattern = item;
        }
    }
    if (typed_pattern.empty()) {
        MessageBeep(0xFFFFFFFF);
        return;
    }
    if (typed_pattern.find_first_of("*?") != std::string::npos) {
        // A pattern typed in lists the folder with it.
        std::size_t slash = typed_pattern.find_last_of('\\');
        if (slash != std::string::npos) {
            Navigate(dlg, r, Join(r.folder, typed_pattern.substr(0, slash + 1)));
            typed_pattern = typed_pattern.substr(slash + 1);
        }
        SetPatterns(r, typed_pattern);
        Fill(dlg, r);
        return;
    }
    std::string path = Join(r.folder, typed_pattern);
    if (IsDirectory(path)) {
        Navigate(dlg, r, path);
        SetDlgItemTextA(dlg, edt1, "");
        return;
    }
    std::size_t slash = path.find_last_of('\\');
    std::string dir = slash == std::string::npos ? r.folder : path.substr(0, slash == 2 ? 3 : slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.find('.') == std::string::npos && ofn->lpstrDefExt && *ofn->lpstrDefExt) {
        path += std::string(".") + ofn->lpstrDefExt;
        name += std::string(".") + ofn->lpstrDefExt;
    }
    if (name.find_first_of("<>|\"/:") != std::string::npos) {
        MessageBoxA(dlg, (name + "\nThe filename is not valid.").c_str(), r.title.c_str(),
                    MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    bool exists = GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (!IsDirectory(dir) && (r.save || (ofn->Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)))) {
        MessageBoxA(dlg, (path + "\nPath does not exist.\nCheck the path and try again.").c_str(),
                    r.title.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!r.save && !exists && (ofn->Flags & OFN_FILEMUSTEXIST)) {
        MessageBoxA(dlg, (path + "\nFile not found.\nPlease verify the correct file name was given.").c_str(),
                    r.title.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (r.save && exists && (ofn->Flags & OFN_OVERWRITEPROMPT)) {
        if (MessageBoxA(dlg, (path + " already exists.\nDo you want to replace it?").c_str(), r.title.c_str(),
                        MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return; // the dialog stays, with the name as typed
    }
    r.folder = dir;
    EndDialog(dlg, StoreResult(r, path) ? IDOK : IDABORT);
}

INT_PTR FileDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    FileDialogRecord* r = msg == WM_INITDIALOG ? reinterpret_cast<FileDialogRecord*>(lp) : RecordOf(dlg);
    if (!r) return FALSE;
    LPOPENFILENAMEA ofn = r->ofn;
    if ((ofn->Flags & OFN_ENABLEHOOK) && ofn->lpfnHook) {
        // The caller's hook sees each message first; on WM_INITDIALOG after the dialog has set itself up.
        if (msg != WM_INITDIALOG && ofn->lpfnHook(dlg, msg, wp, lp)) return TRUE;
    }
    switch (msg) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(dlg, DWL_USER, reinterpret_cast<LONG_PTR>(r));
        SetDlgItemTextA(dlg, IDOK, r->save ? "&Save" : "&Open");
        if (r->save) {
            SetDlgItemTextA(dlg, stc4, "Save &in:");
            SetDlgItemTextA(dlg, stc2, "Save as &type:");
        }
        if (r->save || (ofn->Flags & OFN_HIDEREADONLY)) ShowWindow(GetDlgItem(dlg, chx1), SW_HIDE);
        if (!(ofn->Flags & OFN_SHOWHELP)) ShowWindow(GetDlgItem(dlg, pshHelp), SW_HIDE);
        CheckDlgButton(dlg, chx1, (ofn->Flags & OFN_READONLY) ? BST_CHECKED : BST_UNCHECKED);
        // The starting folder: lpstrInitialDir as it is now (a hook may have changed it), else the folder
        // of a path in lpstrFile, else the current directory.
        std::string file = ofn->lpstrFile ? ofn->lpstrFile : "";
        std::string start;
        if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir) {
            start = FullPath(ofn->lpstrInitialDir);
            if (!IsDirectory(start) && GetFileAttributesA(start.c_str()) != INVALID_FILE_ATTRIBUTES) {
                std::size_t s = start.find_last_of('\\');
                start = start.substr(0, s == 2 ? 3 : s);
            }
        } else if (file.find('\\') != std::string::npos) {
            std::string full = FullPath(file);
            std::size_t s = full.find_last_of('\\');
            start = full.substr(0, s == 2 ? 3 : s);
        } else {
            char cur[MAX_PATH];
            GetCurrentDirectoryA(sizeof cur, cur);
            start = cur;
        }
        std::size_t s = file.find_last_of('\\');
        std::string name = s == std::string::npos ? file : file.substr(s + 1);
        if (name.find_first_of("*?") != std::string::npos) name.clear();
        SetDlgItemTextA(dlg, edt1, name.c_str());
        auto filters = Filters(ofn->lpstrFilter);
        HWND types = GetDlgItem(dlg, cmb1);
        for (const auto& f : filters)
            SendMessageA(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.first.c_str()));
        if (!filters.empty()) {
            std::size_t idx =
                ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= filters.size() ? ofn->nFilterIndex - 1 : 0;
            SendMessageA(types, CB_SETCURSEL, idx, 0);
            SetPatterns(*r, filters[idx].second);
        }
        Navigate(dlg, *r, start);
        if (ofn->lpstrTitle) SetWindowTextA(dlg, ofn->lpstrTitle);
        if ((ofn->Flags & OFN_ENABLEHOOK) && ofn->lpfnHook)
            ofn->lpfnHook(dlg, msg, wp, reinterpret_cast<LPARAM>(ofn));
        if (HWND e = GetDlgItem(dlg, edt1)) {
            SetFocus(e);
            SendMessageA(e, EM_SETSEL, 0, -1);
        }
        return FALSE;
    }
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case IDOK:
            Confirm(dlg, *r);
            return TRUE;
        case IDCANCEL:
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        case lst1: {
            HWND list = GetDlgItem(dlg, lst1);
            LRESULT sel = SendMessageA(list, LB_GETCURSEL, 0, 0);
            if (sel < 0) return TRUE;
            bool folder = SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0) == 1;
            LRESULT n = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(sel), 0);
            std::string item(static_cast<std::size_t>(n) + 1, '\0');
            SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(item.data()));
            item.resize(static_cast<std::size_t>(n));
            if (HIWORD(wp) == LBN_SELCHANGE && !folder) SetDlgItemTextA(dlg, edt1, item.c_str());
            if (HIWORD(wp) == LBN_DBLCLK) {
                if (folder) {
                    Navigate(dlg, *r, Join(r->folder, item));
                } else {
                    SetDlgItemTextA(dlg, edt1, item.c_str());
                    Confirm(dlg, *r);
                }
            }
            return TRUE;
        }
        case cmb2:
            if (HIWORD(wp) == CBN_SELCHANGE) {
                char buf[MAX_PATH];
                HWND look = GetDlgItem(dlg, cmb2);
                LRESULT sel = SendMessageA(look, CB_GETCURSEL, 0, 0);
                if (sel >= 0 && SendMessageA(look, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0) < MAX_PATH) {
                    SendMessageA(look, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(buf));
                    Navigate(dlg, *r, buf);
                }
            }
            return TRUE;
        case cmb1:
            if (HIWORD(wp) == CBN_SELCHANGE) {
                auto filters = Filters(ofn->lpstrFilter);
                LRESULT sel = SendDlgItemMessageA(dlg, cmb1, CB_GETCURSEL, 0, 0);
                if (sel >= 0 && static_cast<std::size_t>(sel) < filters.size()) {
                    ofn->nFilterIndex = static_cast<DWORD>(sel + 1);
                    SetPatterns(*r, filters[static_cast<std::size_t>(sel)].second);
                    Fill(dlg, *r);
                }
            }
            return TRUE;
        default:
            return FALSE;
        }
    case CDM_GETSPEC:
    case CDM_GETFILEPATH:
    case CDM_GETFOLDERPATH: {
        char buf[MAX_PATH];
        GetDlgItemTextA(dlg, edt1, buf, sizeof buf);
        std::string typed_pattern = Trim(buf);
        std::string out = msg == CDM_GETSPEC         ? typed_pattern
                          : msg == CDM_GETFOLDERPATH ? r->folder
                                                     : Join(r->folder, typed_pattern);
        // The answer is the size the text needs with its terminator; a smaller buffer gets nothing.
        LRESULT need = static_cast<LRESULT>(out.size() + 1);
        if (lp && wp >= out.size() + 1) std::memcpy(reinterpret_cast<char*>(lp), out.c_str(), out.size() + 1);
        SetWindowLongPtrA(dlg, DWL_MSGRESULT, need);
        return TRUE;
    }
    case CDM_SETCONTROLTEXT:
        SetDlgItemTextA(dlg, static_cast<int>(wp), reinterpret_cast<LPCSTR>(lp));
        return TRUE;
    case CDM_HIDECONTROL:
        ShowWindow(GetDlgItem(dlg, static_cast<int>(wp)), SW_HIDE);
        return TRUE;
    case CDM_SETDEFEXT:
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL Run(LPOPENFILENAMEA ofn, bool save) {
    LastError() = 0;
    if (!ofn) {
        LastError() = CDERR_INITIALIZATION;
        return FALSE;
    }
    if (ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400A && ofn->lStructSize != sizeof(OPENFILENAMEA)) {
        LastError() = CDERR_STRUCTSIZE;
        return FALSE;
    }
    FileDialogRecord record;
    record.ofn = ofn;
    record.save = save;
    record.title = ofn->lpstrTitle ? ofn->lpstrTitle : save ? "Save As" : "Open";
    DialogTemplate t;
    t.caption = record.title.c_str();
    t.style = kStyle;
    t.cx = 262;
    t.cy = 168;
    t.items = kItems;
    t.item_count = static_cast<int>(std::size(kItems));
    INT_PTR r = user::RunDialogModal(ofn->hInstance, t, ofn->hwndOwner, &FileDlgProc,
                                     reinterpret_cast<LPARAM>(&record));
    if (r == -1 && LastError() == 0) LastError() = CDERR_INITIALIZATION;
    return r == IDOK ? TRUE : FALSE;
}

} // namespace

BOOL GetOpenFileNameA(LPOPENFILENAMEA lpofn) {
    return Run(lpofn, false);
}

BOOL GetSaveFileNameA(LPOPENFILENAMEA lpofn) {
    return Run(lpofn, true);
}

DWORD CommDlgExtendedError() {
    return LastError();
}

short GetFileTitleA(LPCSTR file, LPSTR buf, WORD size) {
    if (!file || !*file) return -1;
    std::string f = file;
    std::size_t s = f.find_last_of("\\:/");
    std::string title = s == std::string::npos ? f : f.substr(s + 1);
    if (title.empty() || title.find_first_of("*?[]") != std::string::npos) return -1;
    if (!buf || size < title.size() + 1) return static_cast<short>(title.size() + 1);
    std::memcpy(buf, title.c_str(), title.size() + 1);
    return 0;
}

} // namespace w95
