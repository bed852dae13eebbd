// One running simulated Windows 95 machine: processes, threads on stacks of their own, the virtual clock,
// kernel objects, the transcript. Simulation-only: system code reaches all of this through the
// Win32-shaped API, never through this header.
//
// Scheduling. Exactly one simulated thread runs at a time, and threads switch only inside blocking calls
// (waits, message loops, cross-thread sends). The host stack is the "root": the host program's own
// simulated thread (AdoptHostThread) runs there, and only the root switches into other threads' stacks.
// A thread that blocks hands control back to the root, which runs the next thread that can go on, in
// thread-id order; when none can, the virtual clock jumps to the earliest deadline; when there is no
// deadline either, the session has stalled and the root's wait returns Stalled. Nothing sleeps in real
// time, and the same run gives the same result every time.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "w95/sim/machine.h"
#include "w95/sim/transcript.h"
#include "w95/types.h"

namespace w95::sim {

class Session;
class Process;
class Thread;

// ---- typed extension slots: per session, per process and per thread state of the platform's areas ----

std::size_t NextExtensionSlot();
template <class T> inline const std::size_t kExtensionSlot = NextExtensionSlot();

class ExtensionStore {
public:
    ExtensionStore() = default;
    ExtensionStore(const ExtensionStore&) = delete;
    ExtensionStore& operator=(const ExtensionStore&) = delete;
    ~ExtensionStore() { Clear(); }

    // The slot's object, created on first use with T's default constructor.
    template <class T> T& Get() {
        std::size_t slot = kExtensionSlot<T>;
        if (slot >= slots_.size()) slots_.resize(slot + 1);
        if (!slots_[slot].object) {
            slots_[slot].object = new T();
            slots_[slot].destroy = [](void* p) { delete static_cast<T*>(p); };
            order_.push_back(slot);
        }
        return *static_cast<T*>(slots_[slot].object);
    }
    template <class T> T* Find() const {
        std::size_t slot = kExtensionSlot<T>;
        return slot < slots_.size() ? static_cast<T*>(slots_[slot].object) : nullptr;
    }
    template <class T> void Reset() {
        std::size_t slot = kExtensionSlot<T>;
        if (slot < slots_.size() && slots_[slot].object) {
            slots_[slot].destroy(slots_[slot].object);
            slots_[slot].object = nullptr;
            std::erase(order_, slot);
        }
    }
    // Destroys every object, newest first.
    void Clear();

private:
    struct Slot {
        void* object = nullptr;
        void (*destroy)(void*) = nullptr;
    };
    std::vector<Slot> slots_;
    std::vector<std::size_t> order_;
};

// ---- kernel objects and handles ----

class KernelObject {
public:
    virtual ~KernelObject() = default;
    virtual const char* TypeName() const = 0;
    // For waits: whether a wait by `waiter` would be satisfied now, and taking it (a mutex is owned, an
    // auto-reset event reset). Objects that cannot be waited on are never signalled.
    virtual bool IsSignaled(const Thread* /*waiter*/) const { return false; }
    virtual void Acquire(Thread* /*waiter*/) {}

    std::string name; // kernel object name; empty when unnamed
};

// Handles of a session. Values are multiples of 4 from 0x10 on and never reused, so a stale handle fails.
class HandleTable {
public:
    HANDLE Add(std::shared_ptr<KernelObject> object, DWORD owner_process);
    std::shared_ptr<KernelObject> Get(HANDLE h) const;
    template <class T> std::shared_ptr<T> GetAs(HANDLE h) const {
        return std::dynamic_pointer_cast<T>(Get(h));
    }
    bool Close(HANDLE h);
    // Closes every handle a process still holds (at its exit).
    void CloseAllOf(DWORD process_id);
    std::size_t size() const { return handles_.size(); }

private:
    struct Entry {
        std::shared_ptr<KernelObject> object;
        DWORD owner;
    };
    std::map<ULONG, Entry> handles_;
    ULONG next_ = 0x10;
};

// ---- processes and threads ----

class Process {
public:
    DWORD id() const { return id_; }
    const std::string& module_file_name() const { return module_file_name_; }
    const std::string& command_line() const { return command_line_; }
    bool alive() const { return alive_; }
    DWORD exit_code() const { return exit_code_; }
    ExtensionStore& state() { return state_; }
    // Per-process state of type T (ProcessLocal<T>).
    template <class T> T& Get() { return state_.Get<T>(); }

    void set_exit_code(DWORD code) { exit_code_ = code; }
    void mark_ended() { alive_ = false; }

private:
    friend class Session;
    DWORD id_ = 0;
    std::string module_file_name_;
    std::string command_line_;
    bool alive_ = true;
    DWORD exit_code_ = 0;
    ExtensionStore state_;
};

enum class WaitStatus { Ready, Timeout, Stalled };

// Thrown from the wait of a thread whose process ended under it, to unwind its stack; caught where the
// thread started. Code that catches everything should let it pass (rethrow it).
struct ThreadTermination {};

class Thread {
public:
    DWORD id() const { return id_; }
    Process* process() const { return process_; }
    bool finished() const { return run_ == State::Finished; }
    bool is_root() const { return root_; }
    const std::string& name() const { return name_; }
    // What the thread waits for, while blocked ("GetMessage", "MessageBox 'text'", ...).
    const std::string& waiting_for() const { return wait_what_; }
    DWORD exit_code() const { return exit_code_; }

    DWORD last_error = 0;
    std::vector<void*> tls; // TlsGetValue/TlsSetValue slots
    ExtensionStore& state() { return ext_; }
    template <class T> T& Get() { return ext_.Get<T>(); }

private:
    friend class Session;
    enum class State { New, Runnable, Blocked, Finished };
    DWORD id_ = 0;
    Process* process_ = nullptr;
    std::string name_;
    bool root_ = false;
    State run_ = State::New;
    std::function<DWORD()> entry_;
    DWORD exit_code_ = 0;
    // blocking
    const std::function<bool()>* wait_ready_ = nullptr;
    std::optional<std::uint64_t> deadline_;
    std::string wait_what_;
    WaitStatus wake_status_ = WaitStatus::Ready;
    bool ending_ = false;
    bool terminated_ = false; // ended from outside: its waits throw ThreadTermination
    // fiber
    struct Fiber;
    std::unique_ptr<Fiber> fiber_;
    ExtensionStore ext_;

public:
    ~Thread();
};

// ---- the virtual clock ----

class Clock {
public:
    // Milliseconds since the machine started (GetTickCount).
    std::uint64_t now_ms() const { return now_ms_; }
    void Advance(std::uint64_t ms) { now_ms_ += ms; }
    void AdvanceTo(std::uint64_t ms) {
        if (ms > now_ms_) now_ms_ = ms;
    }
    // Local time at machine start; GetLocalTime adds now_ms().
    void SetStartTime(const SYSTEMTIME& t) { start_ = t; }
    const SYSTEMTIME& start_time() const { return start_; }
    // The local time now.
    SYSTEMTIME LocalTime() const;
    // Sets the local time now (keeps the tick count).
    void SetLocalTime(const SYSTEMTIME& t);

private:
    std::uint64_t now_ms_ = 0;
    SYSTEMTIME start_{1997, 3, 1, 10, 8, 0, 0, 0}; // Monday 10 March 1997, 08:00
};

// ---- the session ----

class Session {
public:
    explicit Session(Machine machine);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Machine& machine() { return machine_; }
    Transcript& transcript() { return transcript_; }
    Clock& clock() { return clock_; }
    HandleTable& handles() { return handles_; }
    ExtensionStore& state() { return state_; }
    template <class T> T& Get() { return state_.Get<T>(); }

    // Processes and threads.
    Process* CreateProcess(std::string module_file_name, std::string command_line);
    Process* FindProcess(DWORD id) const;
    // The host stack becomes the first thread of `process` and the running thread.
    Thread* AdoptHostThread(Process* process, std::string name = "main");
    // A new thread on a stack of its own; it first runs when the root next waits.
    Thread* CreateThread(Process* process, std::function<DWORD()> entry, std::string name = {});
    Thread* FindThread(DWORD id) const;
    std::vector<Thread*> ThreadsOf(const Process* process) const;
    std::vector<Process*> processes() const;
    Thread* current_thread() const { return current_; }
    Process* current_process() const { return current_ ? current_->process_ : nullptr; }
    // Makes another thread current on the host stack without switching stacks (the root acting for it;
    // used by tests and by host-side set-up that must act as a given thread).
    void SetCurrentThread(Thread* t) { current_ = t; }

    // Blocks the running thread until `ready()` holds, `timeout_ms` of virtual time pass (INFINITE: never),
    // or the session stalls. `what` says what it waits for (kept for stall reports).
    WaitStatus Wait(const std::function<bool()>& ready, DWORD timeout_ms, std::string_view what);
    // Root only: lets every other thread run until none can go on without the clock moving.
    void RunUntilIdle();
    // Root only: runs threads and moves the clock forward by `ms`, honouring deadlines on the way.
    void RunFor(std::uint64_t ms);
    // Ends the running fiber thread at once (ExitThread); on the root thread it only records the code.
    [[noreturn]] void ExitCurrentFiber(DWORD code);
    // Ends a thread that is not running, as when its process ends: a thread that has not started never
    // runs; a blocked one is resumed once more with an exception (ThreadTermination) thrown from its wait,
    // which unwinds its stack so that what it holds is freed. It gets no thread-end handlers. The root
    // thread and the running thread are left alone.
    void EndOtherThread(Thread* t, DWORD code);
    // Run on a fiber thread's own stack when it starts, before its entry, and when it ends (its entry
    // returned or ExitCurrentFiber). The kernel area runs modules' thread attach and detach here.
    std::function<void(Thread*)> on_thread_start;
    std::function<void(Thread*)> on_thread_end;
    // Threads blocked now, with what they wait for (for stall reports).
    std::string DescribeBlocked() const;
    // Called when a root wait stalls, with DescribeBlocked(); tests turn it into a failure.
    std::function<void(const std::string&)> on_stall;

    // Named kernel objects (mutexes, events, file mappings share one namespace).
    std::shared_ptr<KernelObject> FindNamed(const std::string& name) const;
    void AddNamed(const std::shared_ptr<KernelObject>& object);

private:
    Thread* PickRunnable();
    void RunFiber(Thread* t);
    void SwitchToRoot(Thread* t);
    void RunThreadEnd(Thread* t);
    static void FiberMain(unsigned lo, unsigned hi);
    std::optional<std::uint64_t> EarliestDeadline(const Thread* root_self,
                                                  std::optional<std::uint64_t> own) const;

    Machine machine_;
    Transcript transcript_;
    Clock clock_;
    HandleTable handles_;
    std::map<DWORD, std::unique_ptr<Process>> processes_;
    std::map<DWORD, std::unique_ptr<Thread>> threads_;
    std::map<std::string, std::weak_ptr<KernelObject>> named_;
    DWORD next_id_ = 0xFFF10000u; // process and thread ids, as Windows 95's look
    Thread* current_ = nullptr;
    DWORD last_run_ = 0;
    struct RootContext;
    std::unique_ptr<RootContext> root_;
    Session* previous_ = nullptr;
    ExtensionStore state_; // declared last: area state goes first, while processes still exist
};

// The session of this host thread (the platform's "kernel"); null when none is open.
Session* CurrentSession();
Session& RequireSession(); // aborts with a clear message when none is open
Thread* CurrentThread();
Process* CurrentProcess();

// Per-process state of the running process.
template <class T> T& ProcessLocal() {
    return RequireSession().current_process()->Get<T>();
}
// Per-thread state of the running thread.
template <class T> T& ThreadLocal() {
    return RequireSession().current_thread()->Get<T>();
}

} // namespace w95::sim
