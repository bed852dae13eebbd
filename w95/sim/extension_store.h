// Typed extension slots: the per-session, per-process and per-thread state of the platform's areas,
// one object per type, created on first use. Simulation-only.
#pragma once

#include <cstddef>
#include <vector>

namespace w95::sim {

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

} // namespace w95::sim
