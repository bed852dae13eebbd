// Where the database's group records and the restriction lists' nodes live.
//
// Everything kept in a pool is linked by offsets, never by host pointers, so that the same structures
// can live in memory that every process shares (the shell hook library keeps the logged-in group and its
// lists in its shared pool). Programs use HeapPool, the ordinary private allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace bv {

using PoolOffset = std::uint32_t; // 0 means none

class Pool {
public:
    virtual ~Pool() = default;
    // A zero-filled block of `size` bytes, aligned for any record, or 0 when the pool is exhausted.
    virtual PoolOffset Allocate(std::uint32_t size) = 0;
    virtual void Free(PoolOffset offset) = 0;
    // The block at `offset`; null for 0.
    virtual void* At(PoolOffset offset) = 0;
    const void* At(PoolOffset offset) const { return const_cast<Pool*>(this)->At(offset); }

    template <class T> T* As(PoolOffset offset) { return static_cast<T*>(At(offset)); }
    template <class T> const T* As(PoolOffset offset) const { return static_cast<const T*>(At(offset)); }
};

// Private allocation: each block on the heap, its offset an index into a table.
class HeapPool final : public Pool {
public:
    PoolOffset Allocate(std::uint32_t size) override {
        auto block = std::unique_ptr<std::max_align_t[]>(
            new (std::nothrow)
                std::max_align_t[(size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t) + 1]());
        if (!block) return 0;
        if (!free_.empty()) {
            PoolOffset off = free_.back();
            free_.pop_back();
            blocks_[off - 1] = std::move(block);
            return off;
        }
        blocks_.push_back(std::move(block));
        return static_cast<PoolOffset>(blocks_.size());
    }
    void Free(PoolOffset offset) override {
        if (offset == 0 || offset > blocks_.size() || !blocks_[offset - 1]) return;
        blocks_[offset - 1].reset();
        free_.push_back(offset);
    }
    void* At(PoolOffset offset) override {
        if (offset == 0 || offset > blocks_.size()) return nullptr;
        return blocks_[offset - 1].get();
    }
    using Pool::At;

private:
    std::vector<std::unique_ptr<std::max_align_t[]>> blocks_;
    std::vector<PoolOffset> free_;
};

} // namespace bv
