#include "resources/factory/factory_defaults.h"

#include <array>

namespace bv::factory {

namespace {

using namespace std::string_view_literals;

// Programs every group may run: the parts of Windows 95 that keep the desktop, the tray, printing and
// the network going.
constexpr std::array kAlwaysAllowedPrograms = {
    "C:\\WINDOWS\\EXPLORER.EXE"sv,        "C:\\WINDOWS\\RUNDLL32.EXE"sv,
    "C:\\WINDOWS\\RUNDLL.EXE"sv,          "C:\\WINDOWS\\TASKMAN.EXE"sv,
    "C:\\WINDOWS\\SYSTEM\\SYSTRAY.EXE"sv, "C:\\WINDOWS\\SYSTEM\\MSGSRV32.EXE"sv,
    "C:\\WINDOWS\\SYSTEM\\MPREXE.EXE"sv,  "C:\\WINDOWS\\SYSTEM\\MMTASK.TSK"sv,
    "C:\\WINDOWS\\SYSTEM\\SPOOL32.EXE"sv, "C:\\WINDOWS\\SYSTEM\\DDHELP.EXE"sv,
    "C:\\WINDOWS\\SYSTEM\\KRNL386.EXE"sv, "C:\\WINDOWS\\SYSTEM\\WINOA386.MOD"sv,
    "C:\\WINDOWS\\SYSTEM\\RNAAPP.EXE"sv,  "C:\\WINDOWS\\SYSTEM\\TAPIEXE.EXE"sv,
    "C:\\WINDOWS\\WELCOME.EXE"sv,
};

// Programs (file name without extension) whose saving only smart-mode file control governs: their own
// save dialogs are not the common dialogs.
constexpr std::array kSmartModeFileSaveOnlyPrograms = {
    "WINWORD"sv,  "EXCEL"sv,    "POWERPNT"sv, "MSACCESS"sv, "MSPUB"sv,    "BINDER"sv,
    "CORELDRW"sv, "CORELPNT"sv, "WPWIN"sv,    "PHOTOSHP"sv, "NETSCAPE"sv, "ACRORD32"sv,
};

// Modules (file names) for which smart mode never applies: the shell's own windows.
constexpr std::array kAlwaysSmartModeExceptions = {
    "EXPLORER.EXE"sv, "RUNDLL32.EXE"sv, "TASKMAN.EXE"sv, "SYSTRAY.EXE"sv,
    "CONTROL.EXE"sv,  "SHELL32.DLL"sv,  "USER.EXE"sv,
};

// The commands of MS-DOS 7 (Windows 95), built in and on disk.
constexpr std::array kAllDosCommands = {
    "ATTRIB"sv,  "BREAK"sv,   "CALL"sv,     "CD"sv,     "CHCP"sv,     "CHDIR"sv,    "CHKDSK"sv, "CHOICE"sv,
    "CLS"sv,     "COMMAND"sv, "COPY"sv,     "CTTY"sv,   "DATE"sv,     "DEBUG"sv,    "DEFRAG"sv, "DEL"sv,
    "DELTREE"sv, "DIR"sv,     "DISKCOPY"sv, "DOSKEY"sv, "DRVSPACE"sv, "ECHO"sv,     "EDIT"sv,   "EMM386"sv,
    "ERASE"sv,   "EXIT"sv,    "EXTRACT"sv,  "FC"sv,     "FDISK"sv,    "FIND"sv,     "FOR"sv,    "FORMAT"sv,
    "GOTO"sv,    "IF"sv,      "KEYB"sv,     "LABEL"sv,  "LH"sv,       "LOADHIGH"sv, "MD"sv,     "MEM"sv,
    "MKDIR"sv,   "MODE"sv,    "MORE"sv,     "MOVE"sv,   "MSCDEX"sv,   "NLSFUNC"sv,  "PATH"sv,   "PAUSE"sv,
    "PROMPT"sv,  "RD"sv,      "REGEDIT"sv,  "REM"sv,    "REN"sv,      "RENAME"sv,   "RMDIR"sv,  "SCANDISK"sv,
    "SET"sv,     "SETVER"sv,  "SHARE"sv,    "SHIFT"sv,  "SMARTDRV"sv, "SORT"sv,     "START"sv,  "SUBST"sv,
    "SYS"sv,     "TIME"sv,    "TYPE"sv,     "VER"sv,    "VERIFY"sv,   "VOL"sv,      "XCOPY"sv,
};

// The commands locked in "Lock Dangerous DOS Commands" mode: those that destroy disks, files or the
// system's set-up.
constexpr std::array kDangerousDosCommands = {
    "FORMAT"sv,  "FDISK"sv,    "DELTREE"sv, "DEL"sv,   "ERASE"sv,  "RD"sv,    "RMDIR"sv,
    "SYS"sv,     "DEBUG"sv,    "ATTRIB"sv,  "LABEL"sv, "DEFRAG"sv, "SUBST"sv, "DRVSPACE"sv,
    "REGEDIT"sv, "SCANDISK"sv, "MOVE"sv,    "REN"sv,   "RENAME"sv, "EDIT"sv,  "SMARTDRV"sv,
};

// The Windows 95 Explorer menus and the items the Explorer Menu Editor offers: menu name, "|", the item
// text as the menu shows it, a tab, the command id.
constexpr std::array kAllExplorerMenus = {
    "File|&Folder\t40962"sv,
    "File|Create &Shortcut\t28688"sv,
    "File|&Delete\t28689"sv,
    "File|Rena&me\t28690"sv,
    "File|P&roperties\t28691"sv,
    "Edit|&Undo\t28699"sv,
    "Edit|Cu&t\t28696"sv,
    "Edit|&Copy\t28697"sv,
    "Edit|&Paste\t28698"sv,
    "Edit|Paste &Shortcut\t28700"sv,
    "Edit|Select &All\t28705"sv,
    "Edit|&Invert Selection\t28706"sv,
    "View|Lar&ge Icons\t28713"sv,
    "View|S&mall Icons\t28714"sv,
    "View|&List\t28715"sv,
    "View|&Details\t28716"sv,
    "View|&Refresh\t41504"sv,
    "View|&Options...\t41251"sv,
    "Tools|&Map Network Drive...\t41089"sv,
    "Tools|&Disconnect Network Drive...\t41090"sv,
    "Tools|&Go to...\t41063"sv,
};

// "DOS System Files", "Windows System Files" and "Executable Files" of the File Control page.
constexpr std::array kSnapBoltDos = {
    "C:\\IO.SYS"sv,       "C:\\MSDOS.SYS"sv,    "C:\\COMMAND.COM"sv,  "C:\\CONFIG.SYS"sv,
    "C:\\AUTOEXEC.BAT"sv, "C:\\DRVSPACE.BIN"sv, "C:\\DBLSPACE.BIN"sv, "C:\\WINDOWS\\COMMAND.COM"sv,
};
constexpr std::array kSnapBoltWin = {
    "C:\\WINDOWS\\WIN.INI"sv,
    "C:\\WINDOWS\\SYSTEM.INI"sv,
    "C:\\WINDOWS\\PROTOCOL.INI"sv,
    "C:\\WINDOWS\\CONTROL.INI"sv,
    "C:\\WINDOWS\\PROGMAN.INI"sv,
    "C:\\WINDOWS\\SYSTEM.DAT"sv,
    "C:\\WINDOWS\\USER.DAT"sv,
    "C:\\WINDOWS\\EXPLORER.EXE"sv,
    "C:\\WINDOWS\\REGEDIT.EXE"sv,
    "C:\\WINDOWS\\SYSTEM\\VMM32.VXD"sv,
    "C:\\WINDOWS\\SYSTEM\\KERNEL32.DLL"sv,
    "C:\\WINDOWS\\SYSTEM\\USER32.DLL"sv,
    "C:\\WINDOWS\\SYSTEM\\GDI32.DLL"sv,
    "C:\\WINDOWS\\SYSTEM\\SHELL32.DLL"sv,
};
constexpr std::array kSnapBoltExeExts = {".EXE"sv, ".COM"sv, ".BAT"sv, ".PIF"sv, ".SCR"sv};

// Files that are always accessible (they cannot be put on a group's file list), and files the DOS-level
// component lets every program open.
constexpr std::array kAccessibleFiles = {
    "C:\\IO.SYS"sv,
    "C:\\MSDOS.SYS"sv,
    "C:\\COMMAND.COM"sv,
    "C:\\CONFIG.SYS"sv,
    "C:\\AUTOEXEC.BAT"sv,
    "C:\\WINDOWS\\WIN.INI"sv,
    "C:\\WINDOWS\\SYSTEM.INI"sv,
    "C:\\WINDOWS\\SYSTEM.DAT"sv,
    "C:\\WINDOWS\\USER.DAT"sv,
    "C:\\WINDOWS\\WIN386.SWP"sv,
};
constexpr std::array kAccessibleFileExceptions = {
    "C:\\WINDOWS\\WIN386.SWP"sv, "C:\\WINDOWS\\SYSTEM.DAT"sv, "C:\\WINDOWS\\USER.DAT"sv,
    "C:\\WINDOWS\\SYSTEM.DA0"sv, "C:\\WINDOWS\\USER.DA0"sv,   "C:\\WINDOWS\\SPOOL"sv,
};

// BASIC.LFL: programs for which smart mode does not apply, and what the clean sweep never removes.
constexpr std::array kUnsweptExtensions = {".INI"sv, ".GRP"sv, ".LNK"sv, ".PIF"sv, ".PWL"sv, ".LOG"sv};
constexpr std::array kUnsweptDirectories = {
    "C:\\WINDOWS\\SPOOL"sv,
    "C:\\WINDOWS\\SYSBCKUP"sv,
    "C:\\WINDOWS\\APPLOG"sv,
    "C:\\WINDOWS\\INF"sv,
};

constexpr std::array kResourceSections = {
    ListSection{"AlwaysAllowedPrograms", kAlwaysAllowedPrograms},
    ListSection{"SmartModeFileSaveOnlyPrograms", kSmartModeFileSaveOnlyPrograms},
    ListSection{"AlwaysSmartModeExceptions", kAlwaysSmartModeExceptions},
    ListSection{"AllDOSCommands", kAllDosCommands},
    ListSection{"AllExplorerMenus", kAllExplorerMenus},
    ListSection{"SnapBoltDOS", kSnapBoltDos},
    ListSection{"SnapBoltWin", kSnapBoltWin},
    ListSection{"SnapBoltEXEExts", kSnapBoltExeExts},
    ListSection{"AccessibleFiles", kAccessibleFiles},
    ListSection{"AccessibleFileExceptions", kAccessibleFileExceptions},
};

constexpr std::array kBasicSections = {
    ListSection{"SmartModeExceptions", kAlwaysSmartModeExceptions},
    ListSection{"UnsweptExtensions", kUnsweptExtensions},
    ListSection{"UnsweptDirectories", kUnsweptDirectories},
};

constexpr std::array kGroupSections = {
    ListSection{"RestrictedCommands", kDangerousDosCommands},
};

constexpr std::array kDefaultsGroups = {FactoryGroup{kStartupGroupName, 1}};
constexpr std::array kLocalGroups = {FactoryGroup{kStartupGroupName, 1},
                                     FactoryGroup{kSingleUserGroupName, 2}};

} // namespace

std::span<const FactoryGroup> DefaultsDatabaseGroups() {
    return kDefaultsGroups;
}
std::span<const FactoryGroup> LocalDatabaseGroups() {
    return kLocalGroups;
}
std::span<const ListSection> ResourceListSections() {
    return kResourceSections;
}
std::span<const ListSection> BasicListSections() {
    return kBasicSections;
}
std::span<const ListSection> GroupListSections() {
    return kGroupSections;
}

std::string ListFileText(std::span<const ListSection> sections) {
    std::string out;
    for (const ListSection& s : sections) {
        out.append("[").append(s.name).append("]\r\n");
        for (std::string_view e : s.entries)
            out.append(e).append("\r\n");
    }
    return out;
}

} // namespace bv::factory
