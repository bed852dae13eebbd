// KERNEL32: handles, processes and threads, modules, synchronisation, memory, time, system information.
#pragma once

#include "w95/errors.h"
#include "w95/types.h"

namespace w95 {

BOOL CloseHandle(HANDLE hObject);

} // namespace w95
