// Simulation-side view of the window system: observing every message delivery and hook call (sequence
// recorders, tracing), naming messages, and the seam through which a global hook's module is attached
// to the processes its hook runs in. Used by tests, tools and outside components, never by system code.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "w95/types.h"

namespace w95::sim {

class Session;
class Process;

struct MessageEvent {
    enum class Kind {
        Sent,   // delivered to a window procedure by SendMessage (or the system sending)
        Posted, // delivered to a window procedure by DispatchMessage
        Hook,   // a hook procedure called: message is the hook code, hook_id the WH_* kind
    };
    Kind kind = Kind::Sent;
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    int hook_id = 0;
    DWORD thread = 0;           // the thread it runs on
    bool defwindowproc = false; // sent from inside DefWindowProcA
};

using MessageObserver = std::function<void(const MessageEvent&)>;
// Observers see every delivery and hook call of the session, in order; the id removes one.
int AddMessageObserver(Session& s, MessageObserver observer);
void RemoveMessageObserver(Session& s, int id);

// "WM_CREATE", "HCBT_CREATEWND" (for hook codes, with the hook kind), the name of a registered message,
// else the number in hex.
std::string MessageName(UINT message);
std::string HookCodeName(int hook_id, int code);
std::string HookKindName(int hook_id);

// The modules attached to a process so far for its global hooks (the first time a global hook of a module
// runs in a process, the module is attached there through EnsureModuleAttached, as Windows maps the
// hook's library into every process whose threads the hook sees).
std::vector<HINSTANCE> HookModulesAttached(Session& s, const Process* p);

// The desktop wallpaper last set (SystemParametersInfoA).
std::string DesktopWallpaper(Session& s);

// Destroys the windows of a thread that has ended (as Windows does when a thread exits).
void DestroyWindowsOfThread(Session& s, DWORD thread_id);

} // namespace w95::sim
