// Timers (SetTimer, KillTimer): kept in the queue of the thread that set them; Retrieve hands out
// WM_TIMER when one is due, DispatchMessageA calls a timer procedure.
#include <algorithm>

#include "w95/user/internal.h"

namespace w95 {

using namespace user;

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    sim::Session& s = sim::RequireSession();
    Queue& q = CurrentQueue();
    if (hWnd) {
        Window* w = Require(hWnd);
        if (!w) return 0;
        if (w->thread != CurrentThreadId()) {
            SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
            return 0;
        }
    }
    UINT elapse = std::max<UINT>(uElapse, 10);
    if (hWnd || nIDEvent) {
        for (auto& t : q.timers)
            if (t.hwnd == hWnd && t.id == nIDEvent) {
                t.elapse = elapse;
                t.proc = lpTimerFunc;
                t.due = s.clock().now_ms() + elapse;
                return hWnd ? (nIDEvent ? nIDEvent : 1) : nIDEvent;
            }
    }
    Timer t;
    t.hwnd = hWnd;
    t.id = hWnd ? nIDEvent : q.next_timer++;
    t.elapse = elapse;
    t.proc = lpTimerFunc;
    t.due = s.clock().now_ms() + elapse;
    q.timers.push_back(t);
    return hWnd ? (nIDEvent ? nIDEvent : 1) : t.id;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    Queue& q = CurrentQueue();
    auto n = std::erase_if(q.timers, [&](const Timer& t) { return t.hwnd == hWnd && t.id == uIDEvent; });
    if (n == 0) SetLastError(ERROR_INVALID_PARAMETER);
    return n ? TRUE : FALSE;
}

} // namespace w95
