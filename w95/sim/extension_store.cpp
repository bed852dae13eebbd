#include "w95/sim/extension_store.h"

#include <atomic>

namespace w95::sim {

std::size_t NextExtensionSlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

void ExtensionStore::Clear() {
    while (!order_.empty()) {
        std::size_t slot = order_.back();
        order_.pop_back();
        void* p = slots_[slot].object;
        slots_[slot].object = nullptr;
        if (p) slots_[slot].destroy(p);
    }
}

} // namespace w95::sim
