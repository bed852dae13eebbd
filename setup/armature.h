// ARMATURE.DLL: the exports an installer calls while it installs or removes Brimvault.
//
// Every export takes the installer's call block and answers a 32-bit number (0: no, failure or nothing
// done, unless said otherwise). The library keeps no state between calls except its module handle.
#pragma once

#include <span>

#include "setup/call_block.h"
#include "w95/types.h"

namespace bv {

using ArmatureProc = w95::LONG (*)(InstallerCallBlock* block);

struct ArmatureExport {
    const char* name;
    ArmatureProc proc;
};

// Every export under its name, in the order of the library's export table.
std::span<const ArmatureExport> ArmatureExports();

// The library's entry point: remembers the module handle at process attach; always answers 1.
w95::BOOL ArmatureDllMain(w95::HINSTANCE instance, w95::DWORD reason, w95::LPVOID reserved);
// The module handle remembered at attach (null before).
w95::HINSTANCE ArmatureModuleHandle();

// ---- the exports ----
w95::LONG GetCPU(InstallerCallBlock* block);
w95::LONG IsBrimvaultRunning(InstallerCallBlock* block);
w95::LONG RemoveBrimvaultFromMemory(InstallerCallBlock* block);
w95::LONG IsBrimvaultEnabled(InstallerCallBlock* block);
w95::LONG ForceBVOff(InstallerCallBlock* block);
w95::LONG DoesCurrentDBVersionMatch(InstallerCallBlock* block);
w95::LONG GetUserNameFromDB(InstallerCallBlock* block);
w95::LONG GetUserDirFromDB(InstallerCallBlock* block);
w95::LONG GetDBPassword(InstallerCallBlock* block);
w95::LONG GetBackupPassword(InstallerCallBlock* block);
w95::LONG GetUserOrgFromDB(InstallerCallBlock* block);
w95::LONG GetOSTypeFromDB(InstallerCallBlock* block);
w95::LONG SetControlPanelPassword(InstallerCallBlock* block);
w95::LONG SetBackupPassword(InstallerCallBlock* block);
w95::LONG ContainsSpaces(InstallerCallBlock* block);
w95::LONG BadUserDir(InstallerCallBlock* block);
w95::LONG SetUserDirectory(InstallerCallBlock* block);
w95::LONG CreateUserDirectories(InstallerCallBlock* block);
w95::LONG StampDBWithUserInfo(InstallerCallBlock* block);
w95::LONG UpdateConfigAndAutoexec(InstallerCallBlock* block);
w95::LONG IsValidAdminPassword(InstallerCallBlock* block);
w95::LONG IsValidControlPanelPassword(InstallerCallBlock* block);
w95::LONG IsForceBrimvaultOnAtStartupOn(InstallerCallBlock* block);
w95::LONG TurnForceBrimvaultOnAtStartupOff(InstallerCallBlock* block);
w95::LONG WriteRemoteUpdateDataToRegistry(InstallerCallBlock* block);
w95::LONG AddToAccessFileExceptListIfFnd(InstallerCallBlock* block);

} // namespace bv
