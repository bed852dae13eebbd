// Named mutexes and events, waits in virtual time, and paging-file mappings shared by every process.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "w95/kernel/kernel_state.h"

namespace w95 {
namespace kernel {
namespace {

class MutexObject : public sim::KernelObject {
public:
    const char* TypeName() const override { return "mutex"; }
    bool IsSignaled(const sim::Thread* waiter) const override {
        return !owner || owner == waiter || owner->finished();
    }
    void Acquire(sim::Thread* waiter) override {
        abandoned = owner && owner != waiter && owner->finished();
        if (owner == waiter) {
            ++count;
        } else {
            owner = waiter;
            count = 1;
        }
    }
    sim::Thread* owner = nullptr;
    DWORD count = 0;
    bool abandoned = false; // the last Acquire took it from a thread that ended owning it
};

class EventObject : public sim::KernelObject {
public:
    const char* TypeName() const override { return "event"; }
    bool IsSignaled(const sim::Thread*) const override { return signaled; }
    void Acquire(sim::Thread*) override {
        if (!manual_reset) signaled = false;
    }
    bool manual_reset = false;
    bool signaled = false;
    // PulseEvent releases threads already waiting: every one (manual reset) or one (auto reset).
    std::uint64_t pulse = 0;
    DWORD pulse_left = 0;
    DWORD waiters = 0;
};

// Creates a named object or answers the existing one (ERROR_ALREADY_EXISTS); a name held by another kind
// of object fails with ERROR_INVALID_HANDLE.
template <class T, class Init> HANDLE CreateNamed(LPCSTR name, Init init) {
    sim::Session& s = sim::RequireSession();
    State(s); // the handles are closed when their process ends
    sim::Process* p = s.current_process();
    if (name && *name) {
        if (auto existing = s.FindNamed(name)) {
            auto typed = std::dynamic_pointer_cast<T>(existing);
            if (!typed) {
                SetLastError(ERROR_INVALID_HANDLE);
                return nullptr;
            }
            HANDLE h = s.handles().Add(typed, p ? p->id() : 0);
            SetLastError(ERROR_ALREADY_EXISTS);
            return h;
        }
    }
    auto object = std::make_shared<T>();
    if (name) object->name = name;
    if (!init(*object)) return nullptr;
    s.AddNamed(object);
    HANDLE h = s.handles().Add(object, p ? p->id() : 0);
    SetLastError(NO_ERROR);
    return h;
}

template <class T> HANDLE OpenNamed(LPCSTR name) {
    sim::Session& s = sim::RequireSession();
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto existing = s.FindNamed(name);
    if (!existing) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    auto typed = std::dynamic_pointer_cast<T>(existing);
    if (!typed) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    sim::Process* p = s.current_process();
    State(s);
    return s.handles().Add(typed, p ? p->id() : 0);
}

std::shared_ptr<sim::KernelObject> Waitable(sim::Session& s, HANDLE h) {
    if (h == kCurrentThread) return std::make_shared<ThreadObject>(s.current_thread());
    if (h == kCurrentProcess) return std::make_shared<ProcessObject>(s.current_process());
    return s.handles().Get(h);
}

std::string Describe(const char* call, const std::vector<std::shared_ptr<sim::KernelObject>>& objects) {
    std::string what = call;
    for (auto& o : objects) {
        what += ' ';
        what += o->TypeName();
        if (!o->name.empty()) what += " '" + o->name + "'";
    }
    return what;
}

DWORD WaitFor(const HANDLE* handles, DWORD count, bool all, DWORD timeout, const char* call) {
    sim::Session& s = sim::RequireSession();
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<sim::KernelObject>> objects;
    std::vector<EventObject*> events;
    std::vector<std::uint64_t> pulse_seen;
    for (DWORD i = 0; i < count; ++i) {
        auto o = Waitable(s, handles[i]);
        if (!o || std::dynamic_pointer_cast<MappingObject>(o)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        auto* ev = dynamic_cast<EventObject*>(o.get());
        events.push_back(ev);
        pulse_seen.push_back(ev ? ev->pulse : 0);
        objects.push_back(std::move(o));
    }
    auto pulsed = [&](DWORD i) {
        return events[i] && events[i]->pulse != pulse_seen[i] && events[i]->pulse_left > 0;
    };
    auto signaled = [&](DWORD i) { return objects[i]->IsSignaled(s.current_thread()) || pulsed(i); };
    DWORD which = 0;
    auto ready = [&]() -> bool {
        if (all) {
            for (DWORD i = 0; i < count; ++i)
                if (!signaled(i)) return false;
            return true;
        }
        for (DWORD i = 0; i < count; ++i)
            if (signaled(i)) {
                which = i;
                return true;
            }
        return false;
    };
    for (auto* ev : events)
        if (ev) ++ev->waiters;
    sim::WaitStatus status = s.Wait(ready, timeout, Describe(call, objects));
    for (auto* ev : events)
        if (ev) --ev->waiters;
    if (status != sim::WaitStatus::Ready) return WAIT_TIMEOUT;

    sim::Thread* self = s.current_thread();
    bool abandoned = false;
    auto take = [&](DWORD i) {
        if (!objects[i]->IsSignaled(self) && pulsed(i)) {
            --events[i]->pulse_left;
            return;
        }
        objects[i]->Acquire(self);
        if (auto* m = dynamic_cast<MutexObject*>(objects[i].get()); m && m->abandoned) abandoned = true;
    };
    if (all) {
        for (DWORD i = 0; i < count; ++i)
            take(i);
        return abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
    }
    take(which);
    return (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + which;
}

} // namespace
} // namespace kernel

using namespace kernel;

// ---- mutexes ----

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCSTR lpName) {
    return CreateNamed<MutexObject>(lpName, [&](MutexObject& m) {
        if (bInitialOwner) m.Acquire(sim::CurrentThread());
        return true;
    });
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR lpName) {
    return OpenNamed<MutexObject>(lpName);
}

BOOL ReleaseMutex(HANDLE hMutex) {
    auto m = sim::RequireSession().handles().GetAs<MutexObject>(hMutex);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (m->owner != sim::CurrentThread() || m->count == 0) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    if (--m->count == 0) m->owner = nullptr;
    return TRUE;
}

// ---- events ----

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName) {
    return CreateNamed<EventObject>(lpName, [&](EventObject& e) {
        e.manual_reset = bManualReset != FALSE;
        e.signaled = bInitialState != FALSE;
        return true;
    });
}

HANDLE OpenEventA(DWORD, BOOL, LPCSTR lpName) {
    return OpenNamed<EventObject>(lpName);
}

static std::shared_ptr<EventObject> EventOf(HANDLE h) {
    auto e = sim::RequireSession().handles().GetAs<EventObject>(h);
    if (!e) SetLastError(ERROR_INVALID_HANDLE);
    return e;
}

BOOL SetEvent(HANDLE hEvent) {
    auto e = EventOf(hEvent);
    if (!e) return FALSE;
    e->signaled = true;
    return TRUE;
}

BOOL ResetEvent(HANDLE hEvent) {
    auto e = EventOf(hEvent);
    if (!e) return FALSE;
    e->signaled = false;
    return TRUE;
}

BOOL PulseEvent(HANDLE hEvent) {
    auto e = EventOf(hEvent);
    if (!e) return FALSE;
    e->signaled = false;
    if (e->waiters > 0) {
        ++e->pulse;
        e->pulse_left = e->manual_reset ? e->waiters : 1;
    }
    return TRUE;
}

// ---- waits ----

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    return WaitFor(&hHandle, 1, false, dwMilliseconds, "WaitForSingleObject");
}

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds) {
    return WaitFor(lpHandles, nCount, bWaitAll != FALSE, dwMilliseconds, "WaitForMultipleObjects");
}

// ---- file mappings ----

namespace {
constexpr std::size_t kPage = 4096;
constexpr std::size_t kGranularity = 65536;
constexpr std::size_t kLargestMapping = std::size_t{256} << 20;
} // namespace

HANDLE CreateFileMappingA(HANDLE hFile, LPSECURITY_ATTRIBUTES, DWORD flProtect, DWORD dwMaximumSizeHigh,
                          DWORD dwMaximumSizeLow, LPCSTR lpName) {
    if (hFile != INVALID_HANDLE_VALUE) {
        // Only paging-file mappings are provided; mapping a disk file is not something this system does.
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    DWORD page = flProtect & 0xFF;
    if (page != PAGE_READONLY && page != PAGE_READWRITE && page != PAGE_WRITECOPY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateNamed<MappingObject>(lpName, [&](MappingObject& m) {
        std::uint64_t size = (static_cast<std::uint64_t>(dwMaximumSizeHigh) << 32) | dwMaximumSizeLow;
        if (size == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        if (size > kLargestMapping) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return false;
        }
        std::size_t rounded = (static_cast<std::size_t>(size) + kPage - 1) / kPage * kPage;
        m.block.reset(new (std::nothrow) std::byte[rounded]());
        if (!m.block) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return false;
        }
        m.size = static_cast<std::size_t>(size);
        m.protect = page;
        return true;
    });
}

HANDLE OpenFileMappingA(DWORD, BOOL, LPCSTR lpName) {
    return OpenNamed<MappingObject>(lpName);
}

LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                     DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap) {
    sim::Session& s = sim::RequireSession();
    auto m = s.handles().GetAs<MappingObject>(hFileMappingObject);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if ((dwDesiredAccess & FILE_MAP_WRITE) && m->protect == PAGE_READONLY) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    std::uint64_t offset = (static_cast<std::uint64_t>(dwFileOffsetHigh) << 32) | dwFileOffsetLow;
    if (offset % kGranularity != 0) {
        SetLastError(ERROR_MAPPED_ALIGNMENT);
        return nullptr;
    }
    if (offset >= m->size || dwNumberOfBytesToMap > m->size - offset) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    void* base = m->block.get() + offset;
    Of(s.current_process()).views.emplace(base, m);
    return base;
}

BOOL UnmapViewOfFile(LPCVOID lpBaseAddress) {
    auto& views = Of(sim::RequireSession().current_process()).views;
    auto it = views.find(lpBaseAddress);
    if (it == views.end()) {
        SetLastError(ERROR_INVALID_ADDRESS);
        return FALSE;
    }
    views.erase(it);
    return TRUE;
}

} // namespace w95
