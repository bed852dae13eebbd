// CloseHandle and the thread's last-error value.
#include "w95/kernel/kernel.h"
#include "w95/sim/session.h"

namespace w95 {

DWORD GetLastError() {
    sim::Thread* t = sim::CurrentThread();
    return t ? t->last_error : 0;
}

void SetLastError(DWORD code) {
    if (sim::Thread* t = sim::CurrentThread()) t->last_error = code;
}

BOOL CloseHandle(HANDLE hObject) {
    sim::Session& s = sim::RequireSession();
    if (!s.handles().Close(hObject)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

} // namespace w95
