// A kernel object: what a handle refers to (mutex, event, thread, process, file mapping ...).
// Simulation-only.
#pragma once

#include <string>

namespace w95::sim {

class Thread;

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

} // namespace w95::sim
