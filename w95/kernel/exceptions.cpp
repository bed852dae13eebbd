// RaiseException, the exception a filter or handler sees, and the guard under TryExcept.
#include "w95/kernel/exceptions.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "w95/sim/session.h"

namespace w95 {

namespace {

// The exceptions whose filter or handler runs on a thread, innermost last.
struct ExceptionsBeingHandled {
    std::vector<EXCEPTION_POINTERS*> stack;
};

EXCEPTION_POINTERS* Innermost() {
    sim::Session* s = sim::CurrentSession();
    if (!s || !s->current_thread()) return nullptr;
    auto* handled = s->current_thread()->state().Find<ExceptionsBeingHandled>();
    return handled && !handled->stack.empty() ? handled->stack.back() : nullptr;
}

// Makes an exception the one GetExceptionCode answers while its filter and handler run.
class HandlingScope {
public:
    explicit HandlingScope(EXCEPTION_POINTERS* pointers) {
        if (sim::Session* s = sim::CurrentSession(); s && s->current_thread()) {
            thread_ = s->current_thread();
            thread_->Get<ExceptionsBeingHandled>().stack.push_back(pointers);
        }
    }
    ~HandlingScope() {
        if (thread_) thread_->Get<ExceptionsBeingHandled>().stack.pop_back();
    }
    HandlingScope(const HandlingScope&) = delete;
    HandlingScope& operator=(const HandlingScope&) = delete;

private:
    sim::Thread* thread_ = nullptr;
};

EXCEPTION_RECORD CxxRecord() {
    EXCEPTION_RECORD r{};
    r.ExceptionCode = EXCEPTION_CXX;
    r.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
    return r;
}

} // namespace

RaisedException::RaisedException(const EXCEPTION_RECORD& record,
                                 std::shared_ptr<const EXCEPTION_RECORD> nested)
    : record_(record), nested_(std::move(nested)) {
    record_.ExceptionRecord = const_cast<EXCEPTION_RECORD*>(nested_.get());
    std::snprintf(text_, sizeof text_, "exception 0x%08X", static_cast<unsigned>(record_.ExceptionCode));
}

void RaiseException(DWORD dwExceptionCode, DWORD dwExceptionFlags, DWORD nNumberOfArguments,
                    const ULONG_PTR* lpArguments) {
    EXCEPTION_RECORD r{};
    r.ExceptionCode = dwExceptionCode & ~EXCEPTION_CODE_RESERVED_BIT;
    r.ExceptionFlags = dwExceptionFlags & EXCEPTION_NONCONTINUABLE;
    r.ExceptionAddress = __builtin_return_address(0);
    r.NumberParameters = lpArguments ? std::min(nNumberOfArguments, EXCEPTION_MAXIMUM_PARAMETERS) : 0;
    for (DWORD i = 0; i < r.NumberParameters; ++i)
        r.ExceptionInformation[i] = lpArguments[i];
    throw RaisedException(r);
}

DWORD GetExceptionCode() {
    EXCEPTION_POINTERS* p = Innermost();
    return p ? p->ExceptionRecord->ExceptionCode : 0;
}

LPEXCEPTION_POINTERS GetExceptionInformation() {
    return Innermost();
}

BOOL detail::TryExcept(void* context, GuardBody body, GuardFilter filter, GuardBody handler) {
    std::exception_ptr pending;
    auto record = std::make_shared<EXCEPTION_RECORD>();
    try {
        body(context);
        return TRUE;
    } catch (const sim::ThreadTermination&) {
        throw; // the end of the thread's process: never handled
    } catch (const RaisedException& e) {
        pending = std::current_exception();
        *record = e.record();
    } catch (...) {
        pending = std::current_exception();
        *record = CxxRecord();
    }
    // The filter and handler run outside the catch: they may wait, and a wait is where a thread learns
    // that its process ended.
    EXCEPTION_POINTERS pointers{record.get(), nullptr};
    HandlingScope scope(&pointers);
    LONG disposition = filter(context);
    if (disposition == EXCEPTION_CONTINUE_SEARCH) std::rethrow_exception(pending);
    if (disposition < 0) {
        EXCEPTION_RECORD r{};
        r.ExceptionCode = EXCEPTION_NONCONTINUABLE_EXCEPTION;
        r.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
        throw RaisedException(r, record);
    }
    handler(context);
    return FALSE;
}

} // namespace w95
