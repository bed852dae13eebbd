// Critical sections: a lock for the threads of one process, recursive for the thread that holds it.
// A thread that finds it held blocks (the other simulated threads run meanwhile) until it is free; a thread
// that ends holding one leaves it held, as on Windows.
#pragma once

#include "w95/types.h"

namespace w95 {

struct CRITICAL_SECTION {
    LPVOID DebugInfo;
    LONG LockCount;      // -1 when free; otherwise the number of entries made and waited for, less one
    LONG RecursionCount; // entries by the owner not yet left
    HANDLE OwningThread; // the owner's thread id; NULL when free
    HANDLE LockSemaphore;
    ULONG_PTR SpinCount;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
// Leaving a section the calling thread does not hold changes nothing.
void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);

} // namespace w95
