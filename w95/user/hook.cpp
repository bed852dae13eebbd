// Hooks: installation, chains (thread hooks before global ones, newest first), CallNextHookEx, unhooking
// from inside a hook's own call, bounded recursion, WH_DEBUG, and attaching a global hook's module to the
// processes its hook runs in.
#include <algorithm>

#include "w95/sim/modules.h"
#include "w95/user/internal.h"

namespace w95::user {

namespace {

std::shared_ptr<Hook> FindHook(HHOOK h) {
    if (!h) return nullptr;
    ULONG value = HandleToUlong(h);
    for (auto& chain : State().hooks)
        for (auto& hk : chain)
            if (hk->handle == value) return hk;
    return nullptr;
}

// The live hook after `after` in the running thread's chain of `id` (the first when `after` is null).
// `after` may be dead (unhooked during its own call); its place in the chain still counts.
std::shared_ptr<Hook> NextHook(int id, const Hook* after) {
    auto& chain = State().hooks[static_cast<std::size_t>(HookIndex(id))];
    DWORD me = CurrentThreadId();
    bool passed = after == nullptr;
    for (int pass = 0; pass < 2; ++pass)
        for (auto& hk : chain) {
            bool mine = pass == 0 ? hk->thread == me : hk->thread == 0;
            if (!mine) continue;
            if (!passed) {
                passed = hk.get() == after;
                continue;
            }
            if (!hk->dead) return hk;
        }
    return nullptr;
}

void Purge(int id) {
    auto& chain = State().hooks[static_cast<std::size_t>(HookIndex(id))];
    std::erase_if(chain, [](const std::shared_ptr<Hook>& h) { return h->dead && h->calls == 0; });
}

// A hook running in a process other than its installer's needs its module there (global hooks, and
// thread hooks placed on another process's thread), as Windows maps the hook's library in.
void AttachModule(const Hook& h) {
    if (!h.module) return;
    sim::Process* p = sim::CurrentProcess();
    if (!p || p->id() == h.installer_process) return;
    UserState& st = State();
    auto& mods = st.attached_modules[p->id()];
    if (std::find(mods.begin(), mods.end(), h.module) != mods.end()) return;
    mods.push_back(h.module);
    // As Windows maps the hook's library into the process; a module the kernel does not know (a test's
    // made-up handle) is only recorded.
    sim::EnsureModuleAttached(p, h.module);
}

LRESULT Run(const std::shared_ptr<Hook>& h, int code, WPARAM wp, LPARAM lp) {
    if (h->id != WH_DEBUG && HasHooks(WH_DEBUG)) {
        DEBUGHOOKINFO info{CurrentThreadId(), h->installer_thread, lp, wp, code};
        if (CallHooks(WH_DEBUG, HC_ACTION, static_cast<WPARAM>(h->id), reinterpret_cast<LPARAM>(&info)) !=
            0) {
            auto next = NextHook(h->id, h.get());
            return next ? Run(next, code, wp, lp) : 0;
        }
    }
    AttachModule(*h);
    Observe(sim::MessageEvent::Kind::Hook, nullptr, static_cast<UINT>(code), wp, lp, h->id);
    ++h->calls;
    LRESULT r = h->proc(code, wp, lp);
    --h->calls;
    if (h->dead && h->calls == 0) Purge(h->id);
    return r;
}

} // namespace

void ForgetHooksOfThread(DWORD thread_id) {
    UserState& st = State();
    for (auto& chain : st.hooks) {
        for (auto& hk : chain)
            if (hk->installer_thread == thread_id || hk->thread == thread_id) hk->dead = true;
        std::erase_if(chain, [](const std::shared_ptr<Hook>& h) { return h->dead && h->calls == 0; });
    }
}

void ForgetHooksOfProcess(DWORD process_id) {
    sim::Session& s = sim::RequireSession();
    UserState& st = State();
    for (std::size_t k = 0; k < st.hooks.size(); ++k) {
        for (auto& hk : st.hooks[k]) {
            sim::Thread* t = hk->thread ? s.FindThread(hk->thread) : nullptr;
            if (hk->installer_process == process_id ||
                (t && t->process() && t->process()->id() == process_id))
                hk->dead = true;
        }
        std::erase_if(st.hooks[k], [](const std::shared_ptr<Hook>& h) { return h->dead && h->calls == 0; });
    }
}

bool HasHooks(int id) {
    if (id < WH_MIN || id > WH_MAX) return false;
    return !State().hooks[static_cast<std::size_t>(HookIndex(id))].empty();
}

LRESULT CallHooks(int id, int code, WPARAM wp, LPARAM lp) {
    if (!HasHooks(id) || !sim::CurrentThread()) return 0;
    Queue& q = CurrentQueue();
    int& depth = q.hook_depth[static_cast<std::size_t>(HookIndex(id))];
    if (depth >= kMaxHookDepth) return 0; // a hook that keeps re-entering its own kind goes no deeper
    auto first = NextHook(id, nullptr);
    if (!first) return 0;
    ++depth;
    LRESULT r = Run(first, code, wp, lp);
    --depth;
    return r;
}

} // namespace w95::user

namespace w95 {

using namespace user;

HHOOK SetWindowsHookExA(int idHook, HOOKPROC lpfn, HINSTANCE hMod, DWORD dwThreadId) {
    sim::Session& s = sim::RequireSession();
    if (idHook < WH_MIN || idHook > WH_MAX) {
        SetLastError(ERROR_INVALID_HOOK_FILTER);
        return nullptr;
    }
    if (!lpfn) {
        SetLastError(ERROR_INVALID_FILTER_PROC);
        return nullptr;
    }
    bool global_only =
        idHook == WH_JOURNALRECORD || idHook == WH_JOURNALPLAYBACK || idHook == WH_SYSMSGFILTER;
    if (dwThreadId != 0 && global_only) {
        SetLastError(ERROR_GLOBAL_ONLY_HOOK);
        return nullptr;
    }
    if (dwThreadId != 0) {
        sim::Thread* t = s.FindThread(dwThreadId);
        if (!t || t->finished()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // A hook on a thread of another process runs there: its code must come from a module.
        if (t->process() != s.current_process() && !hMod) {
            SetLastError(ERROR_HOOK_NEEDS_HMOD);
            return nullptr;
        }
    } else if (!hMod && !global_only) {
        SetLastError(ERROR_HOOK_NEEDS_HMOD);
        return nullptr;
    }
    UserState& st = State();
    auto h = std::make_shared<Hook>();
    h->handle = st.next_hook;
    st.next_hook += 4;
    h->id = idHook;
    h->proc = lpfn;
    h->module = hMod;
    h->thread = dwThreadId;
    h->installer_thread = CurrentThreadId();
    h->installer_process = s.current_process()->id();
    auto& chain = st.hooks[static_cast<std::size_t>(HookIndex(idHook))];
    chain.insert(chain.begin(), h);
    return UlongToHandleOf<HHOOK>(h->handle);
}

BOOL UnhookWindowsHookEx(HHOOK hhk) {
    auto h = FindHook(hhk);
    if (!h || h->dead) {
        SetLastError(ERROR_INVALID_HOOK_HANDLE);
        return FALSE;
    }
    h->dead = true;
    if (h->calls == 0) Purge(h->id);
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam) {
    auto h = FindHook(hhk);
    if (!h) return 0;
    auto next = NextHook(h->id, h.get());
    return next ? Run(next, nCode, wParam, lParam) : 0;
}

BOOL CallMsgFilterA(LPMSG lpMsg, int nCode) {
    if (!lpMsg) return FALSE;
    if (CallHooks(WH_SYSMSGFILTER, nCode, 0, reinterpret_cast<LPARAM>(lpMsg))) return TRUE;
    return CallHooks(WH_MSGFILTER, nCode, 0, reinterpret_cast<LPARAM>(lpMsg)) ? TRUE : FALSE;
}

} // namespace w95
