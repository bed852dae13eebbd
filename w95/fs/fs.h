// KERNEL32 files, directories and drives: the Win32 file API as Windows 95 answers it.
//
// Windows paths name files on the machine's drives ("C:\BV95\LOCAL\BV.DB", drive-relative "C:BV.DB" with a
// current directory per drive, "\DIR" on the current drive) and on network shares ("\\SERVER\SHARE\X").
// Names are found ignoring case, by their long or their 8.3 short name; new files keep the case they are
// given. Every call sets the thread's last error as documented (GetLastError):
//   2 file not found, 3 path not found, 5 access denied (read-only file, directory where a file is needed,
//   CD-ROM), 15 no such drive, 18 no more files, 19 write-protected media, 21 drive not ready (no media),
//   32 sharing violation, 53/67 unknown server/share, 80 file exists (CREATE_NEW, CopyFileA), 123 invalid
//   name (wildcards or < > : " | outside FindFirstFileA), 145 directory not empty, 183 already exists
//   (CreateDirectoryA, MoveFileA; also set on success by CREATE_ALWAYS/OPEN_ALWAYS of an existing file),
//   206 name or path too long (a path of MAX_PATH characters or more, a name over 255).
#pragma once

#include "w95/errors.h"
#include "w95/types.h"

#include <cstddef>
#include <memory>
#include <string_view>

namespace w95 {

// ---- access, sharing, creation ----
inline constexpr DWORD GENERIC_READ = 0x80000000u;
inline constexpr DWORD GENERIC_WRITE = 0x40000000u;
inline constexpr DWORD GENERIC_EXECUTE = 0x20000000u;
inline constexpr DWORD GENERIC_ALL = 0x10000000u;

inline constexpr DWORD FILE_SHARE_READ = 0x00000001;
inline constexpr DWORD FILE_SHARE_WRITE = 0x00000002;

inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD TRUNCATE_EXISTING = 5;

// ---- attributes and flags ----
inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
inline constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x00000100;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

inline constexpr DWORD FILE_FLAG_WRITE_THROUGH = 0x80000000u;
inline constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000u;
inline constexpr DWORD FILE_FLAG_NO_BUFFERING = 0x20000000u;
inline constexpr DWORD FILE_FLAG_RANDOM_ACCESS = 0x10000000u;
inline constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000u;
inline constexpr DWORD FILE_FLAG_DELETE_ON_CLOSE = 0x04000000u;

// ---- file pointer ----
inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;
inline constexpr DWORD FILE_END = 2;
inline constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;

// ---- drives and volumes ----
inline constexpr UINT DRIVE_UNKNOWN = 0;
inline constexpr UINT DRIVE_NO_ROOT_DIR = 1;
inline constexpr UINT DRIVE_REMOVABLE = 2;
inline constexpr UINT DRIVE_FIXED = 3;
inline constexpr UINT DRIVE_REMOTE = 4;
inline constexpr UINT DRIVE_CDROM = 5;
inline constexpr UINT DRIVE_RAMDISK = 6;

inline constexpr DWORD FS_CASE_SENSITIVE = 0x00000001;
inline constexpr DWORD FS_CASE_IS_PRESERVED = 0x00000002;
inline constexpr DWORD FS_UNICODE_STORED_ON_DISK = 0x00000004;

// ---- find ----
struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14]; // the 8.3 alias; empty when the long name is its own 8.3 name
};
using LPWIN32_FIND_DATAA = WIN32_FIND_DATAA*;
using PWIN32_FIND_DATAA = WIN32_FIND_DATAA*;
static_assert(sizeof(WIN32_FIND_DATAA) == 320);

// ---- files ----
// "\\.\NAME" opens a device that an outside component registered (see DeviceIoControl); without one the
// call fails with ERROR_FILE_NOT_FOUND. FILE_ATTRIBUTE_* bits in dwFlagsAndAttributes are given to a newly
// created file (which also gets FILE_ATTRIBUTE_ARCHIVE).
HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped);
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped);
DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod);
BOOL SetEndOfFile(HANDLE hFile);
DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
BOOL FlushFileBuffers(HANDLE hFile);
BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                 LPFILETIME lpLastWriteTime);
BOOL DeleteFileA(LPCSTR lpFileName);
BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists);
BOOL MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName);

// ---- locks on byte ranges ----
// Exclusive locks on byte ranges of an open file, held by the handle and honoured by every program on the
// machine, including programs that other host processes run on the same machine directory. A range that
// overlaps one locked through another handle, or one this handle already holds, is refused with
// ERROR_LOCK_VIOLATION (a range may lie beyond the end of the file; an empty range is
// ERROR_INVALID_PARAMETER). UnlockFile takes exactly a range locked before, else ERROR_NOT_LOCKED. Closing
// the handle releases its locks. The locks are advisory: ReadFile and WriteFile do not check them, so every
// writer of a shared file takes the lock before writing.
BOOL LockFile(HANDLE hFile, DWORD dwFileOffsetLow, DWORD dwFileOffsetHigh, DWORD nNumberOfBytesToLockLow,
              DWORD nNumberOfBytesToLockHigh);
BOOL UnlockFile(HANDLE hFile, DWORD dwFileOffsetLow, DWORD dwFileOffsetHigh, DWORD nNumberOfBytesToUnlockLow,
                DWORD nNumberOfBytesToUnlockHigh);
// Not a Windows call (Windows 95 has no waiting lock; its programs retry LockFile): LockFile tried again
// until it succeeds or dwMilliseconds of real time have passed, since the holder may be a program in
// another host process, whose time is not this session's virtual time. Between tries the session's other
// threads run, as in Sleep. FALSE with ERROR_LOCK_VIOLATION when the range could not be had in time; any
// other failure of LockFile is returned at once. 0 milliseconds: one try.
BOOL LockFileWithin(HANDLE hFile, DWORD dwFileOffsetLow, DWORD dwFileOffsetHigh,
                    DWORD nNumberOfBytesToLockLow, DWORD nNumberOfBytesToLockHigh, DWORD dwMilliseconds);

// ---- directories and attributes ----
BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
BOOL RemoveDirectoryA(LPCSTR lpPathName);
DWORD GetFileAttributesA(LPCSTR lpFileName);
BOOL SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes);
// "*" matches any run of characters, "?" one character (or none at the end of a name or before its dot);
// "*.*" matches every name. Patterns match the long name or the 8.3 alias. Directories other than a root
// list "." and ".." first. Entries come in name order.
HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData);
BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData);
BOOL FindClose(HANDLE hFindFile);

// ---- names ----
// These return the length copied (without the NUL) or, when the buffer is too small, the size needed
// (with the NUL); 0 on failure.
DWORD GetShortPathNameA(LPCSTR lpszLongPath, LPSTR lpszShortPath, DWORD cchBuffer);
DWORD GetLongPathNameA(LPCSTR lpszShortPath, LPSTR lpszLongPath, DWORD cchBuffer);
DWORD GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart);
DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);
BOOL SetCurrentDirectoryA(LPCSTR lpPathName);
UINT GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize);
UINT GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize);
DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer);
// PREFIX (3 characters at most) + 4 hex digits + ".TMP" in lpPathName. uUnique 0: a free name is chosen
// and the file created; otherwise the name is only formed. Returns the number used.
UINT GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName);

// ---- drives ----
UINT GetDriveTypeA(LPCSTR lpRootPathName);
DWORD GetLogicalDrives();
DWORD GetLogicalDriveStringsA(DWORD nBufferLength, LPSTR lpBuffer);
BOOL GetVolumeInformationA(LPCSTR lpRootPathName, LPSTR lpVolumeNameBuffer, DWORD nVolumeNameSize,
                           LPDWORD lpVolumeSerialNumber, LPDWORD lpMaximumComponentLength,
                           LPDWORD lpFileSystemFlags, LPSTR lpFileSystemNameBuffer,
                           DWORD nFileSystemNameSize);
BOOL GetDiskFreeSpaceA(LPCSTR lpRootPathName, LPDWORD lpSectorsPerCluster, LPDWORD lpBytesPerSector,
                       LPDWORD lpNumberOfFreeClusters, LPDWORD lpTotalNumberOfClusters);

// ---- text files (the C runtime's fopen/fgets/fputs, over the calls above) ----
// Modes as fopen's: "r", "w", "a", optionally "+", optionally "b" (binary) or "t" (text, the default).
// Text mode turns "\r\n" into "\n" when reading (a Ctrl-Z ends the file) and "\n" into "\r\n" when writing.
// Files are opened with FILE_SHARE_READ | FILE_SHARE_WRITE, as the C runtime does.
class TextFile {
public:
    // Null on failure, with GetLastError set by CreateFileA (ERROR_INVALID_PARAMETER for a bad mode).
    static std::unique_ptr<TextFile> Open(LPCSTR path, LPCSTR mode);
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // fgets: reads up to size - 1 characters, stopping after a line feed; NUL-terminates. Null at the end of
    // the file (nothing read) or on an error.
    char* Gets(char* buffer, int size);
    // fputs: false when writing failed.
    bool Puts(std::string_view text);
    std::size_t Read(void* buffer, std::size_t size);
    std::size_t Write(const void* data, std::size_t size);
    bool Eof() const { return eof_; }
    bool Error() const { return error_; }
    // Writes what is buffered and closes; false when any write failed. The destructor closes too.
    bool Close();

private:
    TextFile() = default;
    bool Flush();
    bool Fill();
    int GetChar();

    HANDLE handle_ = nullptr;
    bool text_ = true;
    bool append_ = false;
    bool can_read_ = false;
    bool can_write_ = false;
    bool eof_ = false;
    bool error_ = false;
    std::unique_ptr<char[]> buffer_;
    std::size_t pos_ = 0, len_ = 0; // read buffer window
    std::size_t out_ = 0;           // bytes waiting to be written
};

} // namespace w95
