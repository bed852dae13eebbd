// Raised exceptions seen through guarded calls, and critical sections between simulated threads.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/test_machine.h"
#include "w95/windows.h"

using namespace w95;

namespace {
constexpr DWORD kListedCode = 0xE0420001; // a code of the caller's own, as a hook library lists them
constexpr DWORD kOtherCode = 0xE0420002;
} // namespace

TEST(Exceptions, FilterSeesCodeFlagsAndArguments) {
    bvtest::TestMachine m;
    const ULONG_PTR args[3] = {7, 0x409, 0xDEADBEEF};
    EXCEPTION_RECORD seen{};
    DWORD in_handler = 0;
    BOOL returned = TryExcept(
        [&] { RaiseException(kListedCode | EXCEPTION_CODE_RESERVED_BIT, 0xFF, 3, args); },
        [&] {
            seen = *GetExceptionInformation()->ExceptionRecord;
            return GetExceptionCode() == kListedCode ? EXCEPTION_EXECUTE_HANDLER : EXCEPTION_CONTINUE_SEARCH;
        },
        [&] { in_handler = GetExceptionCode(); });
    EXPECT_FALSE(returned);
    EXPECT_EQ(seen.ExceptionCode, kListedCode);               // bit 28 is the system's and cleared
    EXPECT_EQ(seen.ExceptionFlags, EXCEPTION_NONCONTINUABLE); // other flag bits dropped
    ASSERT_EQ(seen.NumberParameters, 3u);
    EXPECT_EQ(seen.ExceptionInformation[0], 7u);
    EXPECT_EQ(seen.ExceptionInformation[1], 0x409u);
    EXPECT_EQ(seen.ExceptionInformation[2], 0xDEADBEEFu);
    EXPECT_EQ(seen.ExceptionRecord, nullptr);
    EXPECT_EQ(in_handler, kListedCode);
    // Outside any filter or handler there is no exception.
    EXPECT_EQ(GetExceptionCode(), 0u);
    EXPECT_EQ(GetExceptionInformation(), nullptr);
}

TEST(Exceptions, ArgumentsBeyondTheMaximumAreCut) {
    bvtest::TestMachine m;
    std::vector<ULONG_PTR> args(20);
    for (std::size_t i = 0; i < args.size(); ++i)
        args[i] = i + 1;
    DWORD count = 0;
    ULONG_PTR last = 0;
    TryExcept([&] { RaiseException(kListedCode, 0, 20, args.data()); },
              [&] {
                  auto* r = GetExceptionInformation()->ExceptionRecord;
                  count = r->NumberParameters;
                  last = r->ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS - 1];
                  return EXCEPTION_EXECUTE_HANDLER;
              },
              [] {});
    EXPECT_EQ(count, EXCEPTION_MAXIMUM_PARAMETERS);
    EXPECT_EQ(last, 15u);
}

// A guard that handles only its listed codes passes every other exception to the guard around it.
TEST(Exceptions, UnlistedCodesPassToTheOuterGuard) {
    bvtest::TestMachine m;
    struct Case {
        const char* name;
        std::function<void()> raise;
        DWORD outer_code; // 0: the inner guard handled it
    };
    const std::vector<Case> cases = {
        {"listed", [] { RaiseException(kListedCode, 0, 0, nullptr); }, 0},
        {"other code", [] { RaiseException(kOtherCode, EXCEPTION_NONCONTINUABLE, 0, nullptr); }, kOtherCode},
        {"C++ exception", [] { throw std::runtime_error("library"); }, EXCEPTION_CXX},
        {"out of memory", [] { throw std::bad_alloc(); }, EXCEPTION_CXX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        DWORD outer_code = 0;
        TryExcept(
            [&] {
                TryExcept([&] { c.raise(); },
                          [&] {
                              log.push_back("inner filter");
                              return GetExceptionCode() == kListedCode ? EXCEPTION_EXECUTE_HANDLER
                                                                       : EXCEPTION_CONTINUE_SEARCH;
                          },
                          [&] { log.push_back("inner handler"); });
                log.push_back("after inner");
            },
            [&] {
                log.push_back("outer filter");
                return EXCEPTION_EXECUTE_HANDLER;
            },
            [&] {
                outer_code = GetExceptionCode();
                log.push_back("outer handler");
            });
        if (c.outer_code == 0) {
            EXPECT_EQ(log, (std::vector<std::string>{"inner filter", "inner handler", "after inner"}));
        } else {
            EXPECT_EQ(log, (std::vector<std::string>{"inner filter", "outer filter", "outer handler"}));
            EXPECT_EQ(outer_code, c.outer_code);
        }
    }
}

TEST(Exceptions, ContinueExecutionRaisesNoncontinuableWithTheOriginalNested) {
    bvtest::TestMachine m;
    DWORD code = 0, nested = 0;
    TryExcept(
        [] {
            TryExcept([] { RaiseException(kListedCode, 0, 0, nullptr); },
                      [] { return EXCEPTION_CONTINUE_EXECUTION; }, [] {});
        },
        [&] {
            code = GetExceptionCode();
            auto* inner = GetExceptionInformation()->ExceptionRecord->ExceptionRecord;
            nested = inner ? inner->ExceptionCode : 0;
            return EXCEPTION_EXECUTE_HANDLER;
        },
        [] {});
    EXPECT_EQ(code, EXCEPTION_NONCONTINUABLE_EXCEPTION);
    EXPECT_EQ(nested, kListedCode);
}

TEST(Exceptions, GuardedCallReportsTheCodeAndTheHostCanCatchTheCarrier) {
    bvtest::TestMachine m;
    int value = 0;
    EXPECT_TRUE(GuardedCall([&] { value = 1; }));
    EXPECT_EQ(value, 1);
    DWORD code = 0;
    EXPECT_FALSE(GuardedCall([] { RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr); }, &code));
    EXPECT_EQ(code, EXCEPTION_ACCESS_VIOLATION);
    try {
        RaiseException(kOtherCode, 0, 0, nullptr);
        FAIL() << "RaiseException returned";
    } catch (const RaisedException& e) {
        EXPECT_EQ(e.code(), kOtherCode);
        EXPECT_STREQ(e.what(), "exception 0xE0420002");
    }
}

// A thread blocked inside a guarded call whose process ends is unwound: the guard neither handles the
// unwinding nor lets the code after it run.
TEST(Exceptions, GuardNeverHoldsBackTheEndOfTheProcess) {
    bvtest::TestMachine m;
    auto& s = m.session();
    sim::Process* b = s.CreateProcess("C:\\B.EXE", "B.EXE");
    CreateEventA(nullptr, TRUE, FALSE, "NeverSet");
    std::vector<std::string> log;
    s.CreateThread(b, [&]() -> DWORD {
        CreateThread(
            nullptr, 0,
            [](LPVOID p) -> DWORD {
                auto& log = *static_cast<std::vector<std::string>*>(p);
                BOOL ok = GuardedCall(
                    [] { WaitForSingleObject(OpenEventA(SYNCHRONIZE, FALSE, "NeverSet"), INFINITE); });
                log.push_back(ok ? "guard returned" : "guard handled");
                return 0;
            },
            &log, 0, nullptr);
        Sleep(10);
        ExitProcess(3);
    });
    s.Wait(
        [&] {
            for (sim::Thread* t : s.ThreadsOf(b))
                if (!t->finished()) return false;
            return !b->alive();
        },
        INFINITE, "B to end");
    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_EQ(b->exit_code(), 3u);
}

TEST(Exceptions, UnhandledRaiseEndsTheThreadWithItsCode) {
    bvtest::TestMachine m;
    HANDLE t = CreateThread(
        nullptr, 0, [](LPVOID) -> DWORD { RaiseException(EXCEPTION_INT_DIVIDE_BY_ZERO, 0, 0, nullptr); },
        nullptr, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(t, &code);
    EXPECT_EQ(code, EXCEPTION_INT_DIVIDE_BY_ZERO);
}

// ---- critical sections ----

namespace {
struct Shared {
    CRITICAL_SECTION cs;
    std::vector<std::string> log;
};
} // namespace

TEST(CriticalSection, RecursiveForTheOwnerBlockingForOthers) {
    bvtest::TestMachine m;
    Shared shared;
    InitializeCriticalSection(&shared.cs);
    EXPECT_EQ(shared.cs.LockCount, -1);
    EnterCriticalSection(&shared.cs);
    EnterCriticalSection(&shared.cs); // the owner enters again without blocking
    EXPECT_EQ(shared.cs.RecursionCount, 2);
    EXPECT_EQ(HandleToUlong(shared.cs.OwningThread), GetCurrentThreadId());
    HANDLE other = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto& sh = *static_cast<Shared*>(p);
            sh.log.push_back("other enters");
            EnterCriticalSection(&sh.cs);
            sh.log.push_back("other holds it");
            LeaveCriticalSection(&sh.cs);
            return 0;
        },
        &shared, 0, nullptr);
    Sleep(100); // the other thread runs and blocks
    shared.log.push_back("main leaves once");
    LeaveCriticalSection(&shared.cs);
    Sleep(100);                        // still held once: the other thread still waits
    EXPECT_EQ(shared.cs.LockCount, 1); // one entry held, one waited for
    shared.log.push_back("main leaves again");
    LeaveCriticalSection(&shared.cs);
    ASSERT_EQ(WaitForSingleObject(other, 1000), WAIT_OBJECT_0);
    EXPECT_EQ(shared.log, (std::vector<std::string>{"other enters", "main leaves once", "main leaves again",
                                                    "other holds it"}));
    EXPECT_EQ(shared.cs.OwningThread, nullptr);
    EXPECT_EQ(shared.cs.LockCount, -1);
    DeleteCriticalSection(&shared.cs);
}

TEST(CriticalSection, LeaveByAThreadThatDoesNotHoldItChangesNothing) {
    bvtest::TestMachine m;
    Shared shared;
    InitializeCriticalSection(&shared.cs);
    EnterCriticalSection(&shared.cs);
    HANDLE other = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            LeaveCriticalSection(&static_cast<Shared*>(p)->cs);
            return 0;
        },
        &shared, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(other, 1000), WAIT_OBJECT_0);
    EXPECT_EQ(HandleToUlong(shared.cs.OwningThread), GetCurrentThreadId());
    EXPECT_EQ(shared.cs.RecursionCount, 1);
    LeaveCriticalSection(&shared.cs);
    EXPECT_EQ(shared.cs.OwningThread, nullptr);
}

// A section whose owner ended holding it can never be had: instead of hanging, the waiting host thread gets
// EXCEPTION_POSSIBLE_DEADLOCK and the stall is in the transcript.
TEST(CriticalSection, OrphanedSectionRaisesPossibleDeadlock) {
    bvtest::TestMachine m;
    m.session().on_stall = nullptr;
    Shared shared;
    InitializeCriticalSection(&shared.cs);
    HANDLE owner = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            EnterCriticalSection(&static_cast<Shared*>(p)->cs);
            return 0;
        },
        &shared, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(owner, 1000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_FALSE(GuardedCall([&] { EnterCriticalSection(&shared.cs); }, &code));
    EXPECT_EQ(code, EXCEPTION_POSSIBLE_DEADLOCK);
    EXPECT_NE(HandleToUlong(shared.cs.OwningThread), GetCurrentThreadId());
    EXPECT_EQ(shared.cs.LockCount, 0);
}
