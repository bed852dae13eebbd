// Critical sections, blocking in the session's scheduler.
#include "w95/kernel/critical_section.h"

#include <cstring>

#include "w95/kernel/exceptions.h"
#include "w95/sim/session.h"

namespace w95 {

namespace {
HANDLE CallerId() {
    sim::Thread* t = sim::RequireSession().current_thread();
    return UlongToHandle(t ? t->id() : 0);
}
} // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    std::memset(lpCriticalSection, 0, sizeof *lpCriticalSection);
    lpCriticalSection->LockCount = -1;
}

void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    CRITICAL_SECTION* cs = lpCriticalSection;
    HANDLE self = CallerId();
    ++cs->LockCount;
    if (cs->OwningThread == self) {
        ++cs->RecursionCount;
        return;
    }
    if (cs->OwningThread) {
        sim::WaitStatus status;
        try {
            status = sim::RequireSession().Wait([cs] { return cs->OwningThread == nullptr; }, INFINITE,
                                                "EnterCriticalSection");
        } catch (...) {
            --cs->LockCount; // the thread's process ended while it waited
            throw;
        }
        if (status != sim::WaitStatus::Ready) {
            // Nothing else can run and the owner never leaves: Windows NT raises this after its wait
            // times out; a simulation that cannot hang forever raises it at once.
            --cs->LockCount;
            RaiseException(EXCEPTION_POSSIBLE_DEADLOCK, 0, 0, nullptr);
        }
    }
    cs->OwningThread = self;
    cs->RecursionCount = 1;
}

void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    CRITICAL_SECTION* cs = lpCriticalSection;
    if (cs->OwningThread != CallerId() || cs->RecursionCount <= 0) return;
    --cs->LockCount;
    if (--cs->RecursionCount == 0) cs->OwningThread = nullptr;
}

void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    std::memset(lpCriticalSection, 0, sizeof *lpCriticalSection);
}

} // namespace w95
