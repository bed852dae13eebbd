// Raised exceptions with their codes, flags and arguments, and guarded calls.
//
// RaiseException carries a Windows exception through the host's C++ unwinding as a RaisedException.
// System code does not write try/catch around platform calls: it runs a callable under TryExcept, whose
// filter reads GetExceptionCode() and GetExceptionInformation() and answers EXCEPTION_EXECUTE_HANDLER
// (run the handler), EXCEPTION_CONTINUE_SEARCH (pass the exception on, untouched) or
// EXCEPTION_CONTINUE_EXECUTION, as a __try/__except block does on Windows. A C++ exception that is not a
// raised one (std::bad_alloc, a library's own) reaches the filter as code EXCEPTION_CXX (0xE06D7363, the
// code Windows gives C++ exceptions). The unwinding that ends a thread whose process ends never reaches a
// filter: it always passes through, so that a guarded hook cannot keep a dead thread running.
//
// Differences from Windows: the stack is unwound before the filter runs (C++ has no first pass), so a
// filter sees the state after the guarded callable's destructors; and nothing can resume after the point
// of the raise, so EXCEPTION_CONTINUE_EXECUTION raises EXCEPTION_NONCONTINUABLE_EXCEPTION at the guard, as
// Windows does for an exception raised with EXCEPTION_NONCONTINUABLE. CONTEXT is not provided
// (ContextRecord is NULL).
#pragma once

#include <exception>
#include <memory>

#include "w95/types.h"

namespace w95 {

inline constexpr DWORD EXCEPTION_NONCONTINUABLE = 0x1;
inline constexpr DWORD EXCEPTION_MAXIMUM_PARAMETERS = 15;

inline constexpr LONG EXCEPTION_EXECUTE_HANDLER = 1;
inline constexpr LONG EXCEPTION_CONTINUE_SEARCH = 0;
inline constexpr LONG EXCEPTION_CONTINUE_EXECUTION = -1;

inline constexpr DWORD EXCEPTION_ACCESS_VIOLATION = 0xC0000005;
inline constexpr DWORD EXCEPTION_BREAKPOINT = 0x80000003;
inline constexpr DWORD EXCEPTION_INT_DIVIDE_BY_ZERO = 0xC0000094;
inline constexpr DWORD EXCEPTION_STACK_OVERFLOW = 0xC00000FD;
inline constexpr DWORD EXCEPTION_NONCONTINUABLE_EXCEPTION = 0xC0000025;
inline constexpr DWORD EXCEPTION_INVALID_DISPOSITION = 0xC0000026;
inline constexpr DWORD STATUS_NO_MEMORY = 0xC0000017;
inline constexpr DWORD EXCEPTION_POSSIBLE_DEADLOCK = 0xC0000194;
// The code of a C++ exception as Windows raises it ('msc' | 0xE0000000).
inline constexpr DWORD EXCEPTION_CXX = 0xE06D7363;
// Bit 28 of an exception code is reserved for the system and cleared by RaiseException.
inline constexpr DWORD EXCEPTION_CODE_RESERVED_BIT = 0x10000000;

struct EXCEPTION_RECORD {
    DWORD ExceptionCode;
    DWORD ExceptionFlags;
    EXCEPTION_RECORD* ExceptionRecord; // the exception raised while this one was handled; NULL if none
    PVOID ExceptionAddress;
    DWORD NumberParameters;
    ULONG_PTR ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS];
};
using PEXCEPTION_RECORD = EXCEPTION_RECORD*;

struct CONTEXT; // not provided
using PCONTEXT = CONTEXT*;

struct EXCEPTION_POINTERS {
    PEXCEPTION_RECORD ExceptionRecord;
    PCONTEXT ContextRecord;
};
using PEXCEPTION_POINTERS = EXCEPTION_POINTERS*;
using LPEXCEPTION_POINTERS = EXCEPTION_POINTERS*;

// Raises an exception with `dwExceptionCode` (bit 28 cleared), `dwExceptionFlags` (EXCEPTION_NONCONTINUABLE
// kept, other bits dropped) and up to EXCEPTION_MAXIMUM_PARAMETERS arguments (more are cut to that many;
// lpArguments NULL: none). Does not return.
[[noreturn]] void RaiseException(DWORD dwExceptionCode, DWORD dwExceptionFlags, DWORD nNumberOfArguments,
                                 const ULONG_PTR* lpArguments);

// Inside a TryExcept filter or handler: the code of the exception being handled (0 outside).
DWORD GetExceptionCode();
// Inside a TryExcept filter or handler: the exception being handled (NULL outside). The record lives
// until the handler returns.
LPEXCEPTION_POINTERS GetExceptionInformation();

// The C++ carrier of a raised exception. System code inspects it through a TryExcept filter; the host side
// (a program's main, a test) may catch it directly.
class RaisedException : public std::exception {
public:
    explicit RaisedException(const EXCEPTION_RECORD& record,
                             std::shared_ptr<const EXCEPTION_RECORD> nested = nullptr);
    const EXCEPTION_RECORD& record() const { return record_; }
    DWORD code() const { return record_.ExceptionCode; }
    DWORD flags() const { return record_.ExceptionFlags; }
    const char* what() const noexcept override { return text_; }

private:
    EXCEPTION_RECORD record_{};
    std::shared_ptr<const EXCEPTION_RECORD> nested_; // what record_.ExceptionRecord points at
    char text_[40] = {};
};

namespace detail {
using GuardBody = void (*)(void*);
using GuardFilter = LONG (*)(void*);
// Runs body(context); an exception leaving it is filtered and handled as TryExcept describes. TRUE when
// the body returned, FALSE when the handler ran.
BOOL TryExcept(void* context, GuardBody body, GuardFilter filter, GuardBody handler);
} // namespace detail

// Runs `body()`. When an exception leaves it, `filter()` decides (it may call GetExceptionCode and
// GetExceptionInformation): a positive answer runs `handler()`, zero passes the exception on, a negative
// one raises EXCEPTION_NONCONTINUABLE_EXCEPTION. TRUE when the body returned, FALSE when the handler ran.
template <class Body, class Filter, class Handler>
BOOL TryExcept(Body&& body, Filter&& filter, Handler&& handler) {
    struct Parts {
        Body& body;
        Filter& filter;
        Handler& handler;
    } parts{body, filter, handler};
    return detail::TryExcept(
        &parts, [](void* p) { static_cast<Parts*>(p)->body(); },
        [](void* p) { return static_cast<LONG>(static_cast<Parts*>(p)->filter()); },
        [](void* p) { static_cast<Parts*>(p)->handler(); });
}

// Runs `body()` under a catch-all: TRUE when it returned, FALSE when any exception left it (its code in
// *lpExceptionCode when given). The end of the thread's process still unwinds through it.
template <class Body> BOOL GuardedCall(Body&& body, LPDWORD lpExceptionCode = nullptr) {
    return TryExcept(
        body, [] { return EXCEPTION_EXECUTE_HANDLER; },
        [&] {
            if (lpExceptionCode) *lpExceptionCode = GetExceptionCode();
        });
}

} // namespace w95
