// The handles of a session. Simulation-only.
#pragma once

#include <map>
#include <memory>

#include "w95/sim/kernel_object.h"
#include "w95/types.h"

namespace w95::sim {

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

} // namespace w95::sim
