// Private heaps, the process heap, and local and global memory, per simulated process.
#include <cstdlib>
#include <cstring>

#include "w95/kernel/kernel_state.h"

namespace w95 {
namespace kernel {

Heap::~Heap() {
    for (auto& [p, size] : blocks)
        std::free(p);
}

void ReleaseProcessMemory(sim::Process* p) {
    ProcessKernel& pk = Of(p);
    pk.views.clear();
    pk.heaps.clear();
    pk.process_heap = 0;
}

namespace {

Heap* HeapOf(HANDLE h) {
    sim::Process* p = sim::RequireSession().current_process();
    if (!p) return nullptr;
    auto& heaps = Of(p).heaps;
    auto it = heaps.find(HandleToUlong(h));
    if (it == heaps.end() || HandleToUlong(h) == 0) return nullptr;
    return it->second.get();
}

HANDLE NewHeap(DWORD options, std::size_t maximum) {
    sim::Session& s = sim::RequireSession();
    KernelState& k = State(s);
    auto heap = std::make_unique<Heap>();
    heap->options = options;
    heap->maximum = maximum;
    ULONG value = k.next_heap;
    k.next_heap += 0x00010000;
    Of(s.current_process()).heaps.emplace(value, std::move(heap));
    return UlongToHandle(value);
}

void* Allocate(Heap& heap, DWORD flags, std::size_t bytes) {
    if (heap.maximum && (bytes > heap.maximum || heap.used + bytes > heap.maximum)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    void* p = (flags & HEAP_ZERO_MEMORY) ? std::calloc(1, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
    if (!p) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    heap.blocks.emplace(p, bytes);
    heap.used += bytes;
    return p;
}

} // namespace
} // namespace kernel

using namespace kernel;

HANDLE GetProcessHeap() {
    sim::Process* p = sim::RequireSession().current_process();
    if (!p) return nullptr;
    ProcessKernel& pk = Of(p);
    if (!pk.process_heap) pk.process_heap = HandleToUlong(NewHeap(HEAP_GROWABLE, 0));
    return UlongToHandle(pk.process_heap);
}

HANDLE HeapCreate(DWORD flOptions, SIZE_T dwInitialSize, SIZE_T dwMaximumSize) {
    if (dwMaximumSize && dwInitialSize > dwMaximumSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return NewHeap(flOptions, dwMaximumSize);
}

BOOL HeapDestroy(HANDLE hHeap) {
    sim::Process* p = sim::RequireSession().current_process();
    if (!HeapOf(hHeap) || HandleToUlong(hHeap) == Of(p).process_heap) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Of(p).heaps.erase(HandleToUlong(hHeap));
    return TRUE;
}

LPVOID HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes) {
    Heap* heap = HeapOf(hHeap);
    if (!heap) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return Allocate(*heap, dwFlags, dwBytes);
}

LPVOID HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes) {
    Heap* heap = HeapOf(hHeap);
    if (!heap) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto it = heap->blocks.find(lpMem);
    if (it == heap->blocks.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::size_t old = it->second;
    if (dwFlags & HEAP_REALLOC_IN_PLACE_ONLY) {
        if (dwBytes > old) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        heap->used -= old - dwBytes;
        it->second = dwBytes;
        return lpMem;
    }
    void* fresh = Allocate(*heap, dwFlags, dwBytes);
    if (!fresh) return nullptr;
    std::memcpy(fresh, lpMem, old < dwBytes ? old : dwBytes);
    heap->blocks.erase(lpMem);
    heap->used -= old;
    std::free(lpMem);
    return fresh;
}

BOOL HeapFree(HANDLE hHeap, DWORD, LPVOID lpMem) {
    Heap* heap = HeapOf(hHeap);
    if (!heap) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!lpMem) return TRUE;
    auto it = heap->blocks.find(lpMem);
    if (it == heap->blocks.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    heap->used -= it->second;
    heap->blocks.erase(it);
    std::free(lpMem);
    return TRUE;
}

SIZE_T HeapSize(HANDLE hHeap, DWORD, LPCVOID lpMem) {
    Heap* heap = HeapOf(hHeap);
    if (heap) {
        auto it = heap->blocks.find(const_cast<LPVOID>(lpMem));
        if (it != heap->blocks.end()) return it->second;
    }
    SetLastError(heap ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return static_cast<SIZE_T>(-1);
}

HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes) {
    return HeapAlloc(GetProcessHeap(), (uFlags & LMEM_ZEROINIT) ? HEAP_ZERO_MEMORY : 0, uBytes);
}

HLOCAL LocalFree(HLOCAL hMem) {
    if (!hMem || HeapFree(GetProcessHeap(), 0, hMem)) return nullptr;
    SetLastError(ERROR_INVALID_HANDLE);
    return hMem;
}

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
    return static_cast<HGLOBAL>(LocalAlloc(uFlags & GMEM_ZEROINIT, dwBytes));
}

HGLOBAL GlobalFree(HGLOBAL hMem) {
    return static_cast<HGLOBAL>(LocalFree(hMem));
}

LPVOID GlobalLock(HGLOBAL hMem) {
    if (HeapSize(GetProcessHeap(), 0, hMem) == static_cast<SIZE_T>(-1)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return hMem;
}

BOOL GlobalUnlock(HGLOBAL hMem) {
    if (HeapSize(GetProcessHeap(), 0, hMem) == static_cast<SIZE_T>(-1)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    SetLastError(NO_ERROR);
    return FALSE; // the lock count is now zero
}

SIZE_T GlobalSize(HGLOBAL hMem) {
    SIZE_T n = HeapSize(GetProcessHeap(), 0, hMem);
    return n == static_cast<SIZE_T>(-1) ? 0 : n;
}

} // namespace w95
