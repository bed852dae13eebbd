// KERNEL32: starting programs from program files (CreateProcessA, WinExec), what a started process learns
// about its start (GetStartupInfoA), and what its starter can do with it (WaitForInputIdle,
// GetExitCodeProcess, TerminateProcess).
//
// A program file is an executable file on a simulated drive that names the built-in program image it
// runs (w95/sim/programs.h describes the format and how images are registered). Starting one creates a
// process whose module file name is the file's full path; the image's WinMain runs on its first thread,
// and the process ends with WinMain's result when that thread returns.
#pragma once

#include "w95/errors.h"
#include "w95/kernel/kernel.h"
#include "w95/types.h"

namespace w95 {

inline constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;
inline constexpr DWORD STARTF_USESIZE = 0x00000002;
inline constexpr DWORD STARTF_USEPOSITION = 0x00000004;
inline constexpr DWORD STARTF_FORCEONFEEDBACK = 0x00000040;
inline constexpr DWORD STARTF_FORCEOFFFEEDBACK = 0x00000080;

inline constexpr DWORD NORMAL_PRIORITY_CLASS = 0x00000020;
inline constexpr DWORD DETACHED_PROCESS = 0x00000008;
inline constexpr DWORD CREATE_NEW_CONSOLE = 0x00000010;

struct STARTUPINFOA {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
using LPSTARTUPINFOA = STARTUPINFOA*;
// The structure's size on 32-bit Windows 95; GetStartupInfoA puts it in cb.
inline constexpr DWORD STARTUPINFO_SIZE_WIN32 = 68;

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

// lpApplicationName: the program file (a full or partial path, taken as given: no search, no extension
// added). Without it, the first token of lpCommandLine names the program: a quoted name is taken whole;
// an unquoted one with blanks is tried blank by blank ("C:\Program Files\X.EXE" tries "C:\Program" first);
// a name without an extension gets ".EXE" unless it ends in '.' or holds a path; a name without a path is
// searched as Windows 95 does: the starter's program folder, the current folder, the system folder, the
// Windows folder, then the folders of PATH (the PATH line of C:\AUTOEXEC.BAT). The new process inherits
// the starter's current folder unless lpCurrentDirectory names one.
// Fails with ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND (no such file), ERROR_NOT_READY (a drive without
// its disk), ERROR_BAD_FORMAT (a file that names no known program image), ERROR_DIRECTORY (a bad
// lpCurrentDirectory).
BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES lpProcessAttributes,
                    LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles, DWORD dwCreationFlags,
                    LPVOID lpEnvironment, LPCSTR lpCurrentDirectory, LPSTARTUPINFOA lpStartupInfo,
                    LPPROCESS_INFORMATION lpProcessInformation);

// Greater than 31 on success; otherwise 0 (out of resources), ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND
// or ERROR_BAD_FORMAT.
UINT WinExec(LPCSTR lpCmdLine, UINT uCmdShow);

void GetStartupInfoA(LPSTARTUPINFOA lpStartupInfo);

// 0 once the process waits for input with none pending (its thread blocked in a message loop) or has
// ended; WAIT_TIMEOUT; WAIT_FAILED for a bad handle.
DWORD WaitForInputIdle(HANDLE hProcess, DWORD dwMilliseconds);

BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode);

} // namespace w95
