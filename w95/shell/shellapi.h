// SHELL32: launching programs and documents (ShellExecuteA).
#pragma once

#include "w95/types.h"

namespace w95 {

// Failure results of ShellExecuteA (values of 32 and less).
inline constexpr UINT SE_ERR_FNF = 2;
inline constexpr UINT SE_ERR_PNF = 3;
inline constexpr UINT SE_ERR_ACCESSDENIED = 5;
inline constexpr UINT SE_ERR_OOM = 8;
inline constexpr UINT SE_ERR_SHARE = 26;
inline constexpr UINT SE_ERR_ASSOCINCOMPLETE = 27;
inline constexpr UINT SE_ERR_NOASSOC = 31;
inline constexpr DWORD ERROR_NO_ASSOCIATION = 1155;

// Opens lpFile with the verb lpOperation (NULL: "open"). A program (.EXE, .COM, .BAT, .PIF, or a name
// without an extension) is started with lpParameters; a name without a path is first looked up under the
// registry's App Paths (HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\NAME),
// then searched as CreateProcessA does. A document is opened by its extension's association
// (HKEY_LOCAL_MACHINE\SOFTWARE\Classes\.EXT names a class whose shell\VERB\command holds the command line,
// "%1" standing for the document). lpDirectory is the new process's current folder.
// Answers a value greater than 32 on success; otherwise SE_ERR_FNF, SE_ERR_PNF, SE_ERR_ACCESSDENIED,
// SE_ERR_NOASSOC (no association for the document's extension or verb), ERROR_BAD_FORMAT or
// ERROR_NOT_READY; GetLastError tells the same.
HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                        INT nShowCmd);

} // namespace w95
