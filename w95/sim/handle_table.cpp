#include "w95/sim/handle_table.h"

#include <vector>

namespace w95::sim {

HANDLE HandleTable::Add(std::shared_ptr<KernelObject> object, DWORD owner_process) {
    ULONG value = next_;
    next_ += 4;
    handles_.emplace(value, Entry{std::move(object), owner_process});
    return UlongToHandle(value);
}

std::shared_ptr<KernelObject> HandleTable::Get(HANDLE h) const {
    auto it = handles_.find(HandleToUlong(h));
    return it == handles_.end() ? nullptr : it->second.object;
}

bool HandleTable::Close(HANDLE h) {
    auto it = handles_.find(HandleToUlong(h));
    if (it == handles_.end()) return false;
    auto keep = std::move(it->second.object); // the object may close others as it goes
    handles_.erase(it);
    keep.reset();
    return true;
}

void HandleTable::CloseAllOf(DWORD process_id) {
    std::vector<ULONG> mine;
    for (auto& [value, entry] : handles_)
        if (entry.owner == process_id) mine.push_back(value);
    for (ULONG v : mine)
        Close(UlongToHandle(v));
}

} // namespace w95::sim
