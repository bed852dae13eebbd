// Kernel objects and waits in virtual time, file mappings shared by processes, TLS, heaps, time and the
// machine's identity.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/test_machine.h"
#include "w95/windows.h"

using namespace w95;

namespace {
std::uint64_t Now(bvtest::TestMachine& m) {
    return m.session().clock().now_ms();
}
} // namespace

TEST(Sync, WaitsTimeOutInVirtualTime) {
    bvtest::TestMachine m;
    HANDLE e = CreateEventA(nullptr, TRUE, FALSE, "BrimvaultSubclassWindowEvent");
    auto start = Now(m);
    EXPECT_EQ(WaitForSingleObject(e, 10000), WAIT_TIMEOUT);
    EXPECT_EQ(Now(m) - start, 10000u);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
    EXPECT_EQ(Now(m) - start, 10000u);

    // Another thread holds "BrimDbChangeMutex": a 10,000 ms wait gives up, then a wait succeeds once it is
    // released, at the virtual time of the release.
    HANDLE mutex = CreateMutexA(nullptr, FALSE, "BrimDbChangeMutex");
    HANDLE holder = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            HANDLE mx = OpenMutexA(SYNCHRONIZE, FALSE, "BrimDbChangeMutex");
            if (WaitForSingleObject(mx, 0) != WAIT_OBJECT_0) return 1;
            Sleep(15000);
            return ReleaseMutex(mx) ? 0 : 2;
        },
        nullptr, 0, nullptr);
    Sleep(1);
    start = Now(m);
    EXPECT_EQ(WaitForSingleObject(mutex, 10000), WAIT_TIMEOUT);
    EXPECT_EQ(Now(m) - start, 10000u);
    EXPECT_EQ(WaitForSingleObject(mutex, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(Now(m) - start, 14999u);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(WaitForSingleObject(holder, INFINITE), WAIT_OBJECT_0);
    DWORD code = 99;
    GetExitCodeThread(holder, &code);
    EXPECT_EQ(code, 0u);
}

TEST(Sync, EventSetByAnotherThreadEndsTheWait) {
    bvtest::TestMachine m;
    HANDLE e = CreateEventA(nullptr, TRUE, FALSE, "Go");
    CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            Sleep(500);
            return SetEvent(OpenEventA(EVENT_MODIFY_STATE, FALSE, "Go"));
        },
        nullptr, 0, nullptr);
    auto start = Now(m);
    EXPECT_EQ(WaitForSingleObject(e, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(Now(m) - start, 500u);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0); // manual reset: stays signalled
    EXPECT_TRUE(ResetEvent(e));
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);

    HANDLE automatic = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT); // auto reset: taken by the first wait
}

TEST(Sync, PulseReleasesWaitersOnly) {
    struct Case {
        BOOL manual;
        int released;
    };
    for (Case c : {Case{TRUE, 2}, Case{FALSE, 1}}) {
        SCOPED_TRACE(c.manual ? "manual" : "auto");
        bvtest::TestMachine m;
        HANDLE e = CreateEventA(nullptr, c.manual, FALSE, "Pulse");
        int released = 0;
        for (int i = 0; i < 2; ++i)
            CreateThread(
                nullptr, 0,
                [](LPVOID count) -> DWORD {
                    if (WaitForSingleObject(OpenEventA(SYNCHRONIZE, FALSE, "Pulse"), 1000) == WAIT_OBJECT_0)
                        ++*static_cast<int*>(count);
                    return 0;
                },
                &released, 0, nullptr);
        Sleep(10);
        EXPECT_TRUE(PulseEvent(e));
        Sleep(2000);
        EXPECT_EQ(released, c.released);
        EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT); // left reset
    }
}

TEST(Sync, MutexOwnershipRecursionAndAbandonment) {
    bvtest::TestMachine m;
    HANDLE mutex = CreateMutexA(nullptr, TRUE, "BRIM32CONTROL");
    EXPECT_EQ(GetLastError(), NO_ERROR);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); // owner again: count 2
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);

    // A thread that ends owning the mutex abandons it; the next wait gets WAIT_ABANDONED and owns it.
    HANDLE t = CreateThread(
        nullptr, 0, [](LPVOID mx) -> DWORD { return WaitForSingleObject(static_cast<HANDLE>(mx), 0); }, mutex,
        0, nullptr);
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
}

TEST(Sync, NamesAndHandles) {
    bvtest::TestMachine m;
    struct Case {
        const char* what;
        HANDLE (*call)();
        bool ok;
        DWORD error;
    };
    HANDLE first = CreateEventA(nullptr, TRUE, FALSE, "BrimvaultSubclassWindowEvent");
    ASSERT_NE(first, nullptr);
    const Case cases[] = {
        {"same event again",
         [] { return CreateEventA(nullptr, TRUE, FALSE, "BrimvaultSubclassWindowEvent"); }, true,
         ERROR_ALREADY_EXISTS},
        {"open event", [] { return OpenEventA(SYNCHRONIZE, FALSE, "BrimvaultSubclassWindowEvent"); }, true,
         0},
        {"mutex of an event's name",
         [] { return CreateMutexA(nullptr, FALSE, "BrimvaultSubclassWindowEvent"); }, false,
         ERROR_INVALID_HANDLE},
        {"open mutex of an event's name",
         [] { return OpenMutexA(SYNCHRONIZE, FALSE, "BrimvaultSubclassWindowEvent"); }, false,
         ERROR_INVALID_HANDLE},
        {"mapping of an event's name",
         [] {
             return CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16,
                                       "BrimvaultSubclassWindowEvent");
         },
         false, ERROR_INVALID_HANDLE},
        {"open missing", [] { return OpenEventA(SYNCHRONIZE, FALSE, "Nothing"); }, false,
         ERROR_FILE_NOT_FOUND},
        {"names are case-sensitive",
         [] { return OpenEventA(SYNCHRONIZE, FALSE, "brimvaultsubclasswindowevent"); }, false,
         ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetLastError(12345);
        HANDLE h = c.call();
        EXPECT_EQ(h != nullptr, c.ok);
        if (c.error) {
            EXPECT_EQ(GetLastError(), c.error);
        }
    }
    // A second handle reaches the same object.
    HANDLE second = OpenEventA(SYNCHRONIZE, FALSE, "BrimvaultSubclassWindowEvent");
    SetEvent(second);
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
    // Once every handle is closed the name is free again.
    CloseHandle(second);
    for (HANDLE h : {first})
        CloseHandle(h);

    HANDLE bogus = reinterpret_cast<HANDLE>(0x4444);
    EXPECT_EQ(WaitForSingleObject(bogus, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(SetEvent(bogus));
    EXPECT_FALSE(CloseHandle(bogus));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Sync, WaitForMultipleObjects) {
    bvtest::TestMachine m;
    HANDLE a = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE b = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE both[2] = {a, b};
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 100), WAIT_TIMEOUT);
    SetEvent(b);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_TIMEOUT); // b was auto reset
    SetEvent(a);
    SetEvent(b);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForMultipleObjects(0, both, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(FileMapping, NamedMappingIsSharedByProcesses) {
    bvtest::TestMachine m;
    auto& s = m.session();
    HANDLE h = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 65536, "BVVXDLOG");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetLastError(), NO_ERROR);
    auto* view = static_cast<char*>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view[0], 0);
    EXPECT_EQ(view[65535], 0);
    std::strcpy(view, "driver log line");

    std::string seen;
    bool again_exists = false;
    auto* b = s.CreateProcess("C:\\BV95\\BRIM32.EXE", "BRIM32.EXE");
    s.CreateThread(b, [&]() -> DWORD {
        HANDLE o = OpenFileMappingA(FILE_MAP_READ, FALSE, "BVVXDLOG");
        auto* v = static_cast<const char*>(MapViewOfFile(o, FILE_MAP_READ, 0, 0, 0));
        if (v) seen = v;
        HANDLE again = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, "BVVXDLOG");
        again_exists = GetLastError() == ERROR_ALREADY_EXISTS && again;
        auto* w = static_cast<char*>(MapViewOfFile(again, FILE_MAP_WRITE, 0, 0, 0));
        if (w) w[0] = 'D';
        Sleep(100); // exits with the view still mapped and the handles open
        return 0;
    });
    Sleep(1000);
    EXPECT_EQ(seen, "driver log line");
    EXPECT_TRUE(again_exists);
    EXPECT_EQ(view[0], 'D');

    // The view outlives the handle; bad requests fail as documented.
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(view[1], 'r');
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_FALSE(UnmapViewOfFile(view));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, "BVVXDLOG"), nullptr); // gone with its last handle
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    HANDLE small = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 100, nullptr);
    EXPECT_EQ(MapViewOfFile(small, FILE_MAP_WRITE, 0, 10, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MAPPED_ALIGNMENT);
    EXPECT_EQ(MapViewOfFile(small, FILE_MAP_WRITE, 0, 0, 200), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, "Empty"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    HANDLE readonly = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 10, nullptr);
    EXPECT_EQ(MapViewOfFile(readonly, FILE_MAP_WRITE, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(Tls, SlotsArePerThread) {
    bvtest::TestMachine m;
    DWORD slot = TlsAlloc();
    ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
    int mine = 1, theirs = 2;
    EXPECT_TRUE(TlsSetValue(slot, &mine));
    struct Seen {
        DWORD slot;
        void* value;
        void* first;
        void* after;
    } seen{slot, &theirs, &seen, &seen};
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto* s = static_cast<Seen*>(p);
            s->first = TlsGetValue(s->slot);
            TlsSetValue(s->slot, s->value);
            s->after = TlsGetValue(s->slot);
            return 0;
        },
        &seen, 0, nullptr);
    WaitForSingleObject(t, INFINITE);
    EXPECT_EQ(seen.first, nullptr);
    EXPECT_EQ(seen.after, &theirs);
    SetLastError(5);
    EXPECT_EQ(TlsGetValue(slot), &mine);
    EXPECT_EQ(GetLastError(), NO_ERROR);

    EXPECT_TRUE(TlsFree(slot));
    EXPECT_EQ(TlsGetValue(slot), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(TlsFree(slot));
    EXPECT_FALSE(TlsSetValue(TLS_MINIMUM_AVAILABLE, &mine));

    // A reused slot starts empty.
    EXPECT_EQ(TlsAlloc(), slot);
    EXPECT_EQ(TlsGetValue(slot), nullptr);
    for (DWORD i = 1; i < TLS_MINIMUM_AVAILABLE; ++i)
        EXPECT_NE(TlsAlloc(), TLS_OUT_OF_INDEXES);
    EXPECT_EQ(TlsAlloc(), TLS_OUT_OF_INDEXES);
}

TEST(Heap, BlocksAndLimits) {
    bvtest::TestMachine m;
    HANDLE heap = HeapCreate(HEAP_NO_SERIALIZE, 4096, 0);
    ASSERT_NE(heap, nullptr);
    auto* p = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 1864));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(HeapSize(heap, 0, p), 1864u);
    EXPECT_EQ(p[0] | p[1863], 0);
    p[0] = 7;
    p = static_cast<unsigned char*>(HeapReAlloc(heap, HEAP_ZERO_MEMORY, p, 4000));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 7);
    EXPECT_EQ(p[3999], 0);
    EXPECT_EQ(HeapSize(heap, 0, p), 4000u);

    int local = 0;
    EXPECT_FALSE(HeapFree(heap, 0, &local));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(HeapSize(heap, 0, &local), static_cast<SIZE_T>(-1));
    EXPECT_FALSE(HeapFree(GetProcessHeap(), 0, p)); // not a block of that heap
    EXPECT_TRUE(HeapFree(heap, 0, p));
    EXPECT_TRUE(HeapFree(heap, 0, nullptr));
    HeapAlloc(heap, 0, 10);
    EXPECT_TRUE(HeapDestroy(heap)); // frees what is left
    EXPECT_EQ(HeapAlloc(heap, 0, 10), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(HeapDestroy(GetProcessHeap()));

    HANDLE fixed = HeapCreate(0, 0, 1000);
    EXPECT_NE(HeapAlloc(fixed, 0, 600), nullptr);
    EXPECT_EQ(HeapAlloc(fixed, 0, 600), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);

    // Heaps belong to their process.
    auto* b = m.session().CreateProcess("C:\\B.EXE", "B.EXE");
    HANDLE theirs = nullptr;
    bool mine_refused = false;
    m.session().CreateThread(b, [&]() -> DWORD {
        theirs = GetProcessHeap();
        mine_refused = HeapAlloc(fixed, 0, 1) == nullptr;
        return 0;
    });
    Sleep(1);
    EXPECT_NE(theirs, GetProcessHeap());
    EXPECT_TRUE(mine_refused);

    HLOCAL l = LocalAlloc(LPTR, 32);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(static_cast<char*>(l)[31], 0);
    EXPECT_EQ(LocalFree(l), nullptr);
    EXPECT_EQ(LocalFree(l), l);
    HGLOBAL g = GlobalAlloc(GHND, 8);
    EXPECT_EQ(GlobalLock(g), static_cast<void*>(g));
    EXPECT_EQ(GlobalSize(g), 8u);
    EXPECT_EQ(GlobalFree(g), nullptr);
}

TEST(Machine, IdentityFromTheConfiguration) {
    auto config = w95::sim::Machine::DefaultConfig();
    config.computer_name = "BRIMLAB07";
    config.user_name = "Teacher";
    config.processor_type = PROCESSOR_INTEL_486;
    bvtest::TestMachine m(config);

    // GetComputerNameA answers the length without the terminator and ERROR_BUFFER_OVERFLOW; GetUserNameA
    // counts the terminator and answers ERROR_INSUFFICIENT_BUFFER.
    struct Case {
        BOOL (*call)(LPSTR, LPDWORD);
        const char* name;
        DWORD size;
        BOOL ok;
        DWORD error;
        DWORD size_after;
    };
    const Case cases[] = {
        {GetComputerNameA, "BRIMLAB07", 16, TRUE, 0, 9},
        {GetComputerNameA, "BRIMLAB07", 10, TRUE, 0, 9},
        {GetComputerNameA, "BRIMLAB07", 9, FALSE, ERROR_BUFFER_OVERFLOW, 10},
        {GetComputerNameA, "BRIMLAB07", 0, FALSE, ERROR_BUFFER_OVERFLOW, 10},
        {GetUserNameA, "Teacher", 16, TRUE, 0, 8},
        {GetUserNameA, "Teacher", 8, TRUE, 0, 8},
        {GetUserNameA, "Teacher", 7, FALSE, ERROR_INSUFFICIENT_BUFFER, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(c.size));
        char buffer[16] = "unchanged";
        DWORD size = c.size;
        SetLastError(0);
        EXPECT_EQ(c.call(buffer, &size), c.ok);
        EXPECT_EQ(size, c.size_after);
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_STREQ(buffer, c.ok ? c.name : "unchanged");
    }

    EXPECT_EQ(GetVersion(), 0xC3B60004u);
    OSVERSIONINFOA v{};
    EXPECT_FALSE(GetVersionExA(&v));
    v.dwOSVersionInfoSize = sizeof v;
    ASSERT_TRUE(GetVersionExA(&v));
    EXPECT_EQ(v.dwMajorVersion, 4u);
    EXPECT_EQ(v.dwMinorVersion, 0u);
    EXPECT_EQ(v.dwBuildNumber, 0x040003B6u);
    EXPECT_EQ(v.dwPlatformId, VER_PLATFORM_WIN32_WINDOWS);
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    EXPECT_EQ(si.dwProcessorType, PROCESSOR_INTEL_486);
    EXPECT_EQ(si.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_INTEL);
    EXPECT_EQ(si.dwPageSize, 4096u);
    EXPECT_EQ(si.dwAllocationGranularity, 65536u);
    EXPECT_EQ(GetCurrentProcessId(), m.process()->id());
    EXPECT_EQ(GetCurrentThreadId(), m.thread()->id());
}

TEST(Time, ClockAndConversions) {
    bvtest::TestMachine m;
    SYSTEMTIME start{1997, 3, 1, 10, 8, 0, 0, 0};
    m.session().clock().SetLocalTime(start);
    DWORD ticks = GetTickCount();
    Sleep(61500);
    EXPECT_EQ(GetTickCount() - ticks, 61500u);
    SYSTEMTIME now;
    GetLocalTime(&now);
    EXPECT_EQ(now.wHour, 8);
    EXPECT_EQ(now.wMinute, 1);
    EXPECT_EQ(now.wSecond, 1);
    EXPECT_EQ(now.wMilliseconds, 500);
    SYSTEMTIME utc;
    GetSystemTime(&utc);
    EXPECT_EQ(std::memcmp(&utc, &now, sizeof now), 0);

    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&now, &ft));
    SYSTEMTIME back{};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(std::memcmp(&back, &now, sizeof now), 0);
    EXPECT_EQ(back.wDayOfWeek, 1); // Monday
    SYSTEMTIME epoch{1601, 1, 1, 1, 0, 0, 0, 0};
    ASSERT_TRUE(SystemTimeToFileTime(&epoch, &ft));
    EXPECT_EQ(ft.dwLowDateTime | ft.dwHighDateTime, 0u);
    SYSTEMTIME bad{1997, 2, 0, 30, 0, 0, 0, 0};
    EXPECT_FALSE(SystemTimeToFileTime(&bad, &ft));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}
