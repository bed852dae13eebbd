// Time from the machine's virtual clock, and what the machine's configuration says about it.
#include <chrono>
#include <cstring>

#include "w95/kernel/kernel.h"
#include "w95/sim/session.h"

namespace w95 {

// ---- time ----

DWORD GetTickCount() {
    return static_cast<DWORD>(sim::RequireSession().clock().now_ms());
}

void GetLocalTime(LPSYSTEMTIME lpSystemTime) {
    if (lpSystemTime) *lpSystemTime = sim::RequireSession().clock().LocalTime();
}

void GetSystemTime(LPSYSTEMTIME lpSystemTime) {
    GetLocalTime(lpSystemTime);
}

void Sleep(DWORD dwMilliseconds) {
    // Sleep(0) gives up the rest of the time slice: the other threads that can run do.
    if (dwMilliseconds == 0) return sim::RequireSession().Yield();
    sim::RequireSession().Wait([] { return false; }, dwMilliseconds, "Sleep");
}

namespace {
// 100-nanosecond intervals between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kEpochDifference = 116444736000000000LL;
} // namespace

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft) {
    using namespace std::chrono;
    if (!st || !ft) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    year_month_day date{year{st->wYear}, month{st->wMonth}, day{st->wDay}};
    if (!date.ok() || st->wYear < 1601 || st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59 ||
        st->wMilliseconds > 999) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::int64_t ms = duration_cast<milliseconds>(sys_days{date}.time_since_epoch()).count() +
                      ((st->wHour * 60 + st->wMinute) * 60 + st->wSecond) * 1000LL + st->wMilliseconds;
    auto ticks = static_cast<std::uint64_t>(ms * 10000 + kEpochDifference);
    ft->dwLowDateTime = static_cast<DWORD>(ticks);
    ft->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st) {
    using namespace std::chrono;
    if (!ft || !st) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::uint64_t ticks = (static_cast<std::uint64_t>(ft->dwHighDateTime) << 32) | ft->dwLowDateTime;
    if (ticks >= 0x8000000000000000ULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::int64_t ms = (static_cast<std::int64_t>(ticks) - kEpochDifference) / 10000;
    sys_days days = floor<std::chrono::days>(sys_time<milliseconds>(milliseconds(ms)));
    std::int64_t rest = ms - duration_cast<milliseconds>(days.time_since_epoch()).count();
    year_month_day date{days};
    st->wYear = static_cast<WORD>(static_cast<int>(date.year()));
    st->wMonth = static_cast<WORD>(static_cast<unsigned>(date.month()));
    st->wDay = static_cast<WORD>(static_cast<unsigned>(date.day()));
    st->wDayOfWeek = static_cast<WORD>(weekday{days}.c_encoding());
    st->wHour = static_cast<WORD>(rest / 3600000);
    st->wMinute = static_cast<WORD>(rest / 60000 % 60);
    st->wSecond = static_cast<WORD>(rest / 1000 % 60);
    st->wMilliseconds = static_cast<WORD>(rest % 1000);
    return TRUE;
}

// ---- the machine ----

namespace {
// The two name calls differ only in the error for a short buffer and in whether the length they give
// back counts the terminator.
BOOL CopyMachineName(const std::string& name, LPSTR buffer, LPDWORD size, DWORD short_error, bool count_nul) {
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD needed = static_cast<DWORD>(name.size()) + 1;
    if (!buffer || *size < needed) {
        *size = needed;
        SetLastError(short_error);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), needed);
    *size = count_nul ? needed : needed - 1;
    return TRUE;
}
} // namespace

BOOL GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize) {
    return CopyMachineName(sim::RequireSession().machine().config().computer_name, lpBuffer, nSize,
                           ERROR_BUFFER_OVERFLOW, false);
}

BOOL GetUserNameA(LPSTR lpBuffer, LPDWORD pcbBuffer) {
    return CopyMachineName(sim::RequireSession().machine().config().user_name, lpBuffer, pcbBuffer,
                           ERROR_INSUFFICIENT_BUFFER, true);
}

DWORD GetVersion() {
    const auto& c = sim::RequireSession().machine().config();
    return (c.version_major & 0xFF) | ((c.version_minor & 0xFF) << 8) |
           ((0xC000u | (c.build & 0x3FFF)) << 16);
}

BOOL GetVersionExA(LPOSVERSIONINFOA info) {
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto& c = sim::RequireSession().machine().config();
    info->dwMajorVersion = c.version_major;
    info->dwMinorVersion = c.version_minor;
    info->dwBuildNumber =
        (c.build & 0xFFFF) | (((c.version_major & 0xFF) << 8 | (c.version_minor & 0xFF)) << 16);
    info->dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    return TRUE;
}

void GetSystemInfo(LPSYSTEM_INFO si) {
    if (!si) return;
    const auto& c = sim::RequireSession().machine().config();
    std::memset(si, 0, sizeof *si);
    si->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
    si->dwPageSize = 4096;
    si->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(static_cast<ULONG_PTR>(0x00400000));
    si->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(static_cast<ULONG_PTR>(0x7FFFFFFF));
    si->dwActiveProcessorMask = 1;
    si->dwNumberOfProcessors = 1;
    si->dwProcessorType = c.processor_type;
    si->dwAllocationGranularity = 65536;
    si->wProcessorLevel = static_cast<WORD>(c.processor_type / 100);
}

} // namespace w95
