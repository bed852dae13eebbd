// Restriction lists in memory: a doubly linked list of text nodes kept in a Pool.
//
// Nodes are linked by pool offsets, never by host pointers, so that a list can live in the shell hook
// library's shared pool and be followed by every process. A `StringList` is plain data (it holds no pool
// pointer and may itself sit in shared memory); every operation is given the pool its nodes live in.
// Programs that keep a list of their own use `OwnedStringList`, a list together with a private pool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/pool.h"

namespace bv {

// The head of one node: next node, previous node, the text's length in bytes without terminator. The text
// and its terminator follow the head directly; one pool block of length + 11 bytes holds a node.
struct StringListNode {
    PoolOffset next;
    PoolOffset previous;
    std::uint16_t length;
};
inline constexpr std::uint32_t kStringListNodeTextOffset = 10;
inline constexpr std::uint32_t kStringListMaxTextLength = 0xFFFF;
static_assert(offsetof(StringListNode, next) == 0 && offsetof(StringListNode, previous) == 4 &&
              offsetof(StringListNode, length) == 8);

struct StringList {
    PoolOffset first = 0;
    PoolOffset last = 0;
    std::uint32_t count = 0;
};

// Unlinks and frees every node from the first on.
void StringListClear(Pool& pool, StringList& list);
// Links a new node holding `text` after the last node. False when the node cannot be allocated or the text
// is longer than 65,535 bytes (the list is then unchanged).
bool StringListAppend(Pool& pool, StringList& list, std::string_view text);
// Removes `node` from the list when it is one of its nodes (true), else false. The node is not freed.
bool StringListUnlink(Pool& pool, StringList& list, PoolOffset node);
// Frees a node that is in no list (after StringListUnlink).
void StringListFreeNode(Pool& pool, PoolOffset node);
// How StringListFind compares texts: byte for byte, or ignoring the case of ANSI letters.
enum class LetterCase { Ignore, Match };

// The first node whose text has the length of `text` and equals it under `letter_case`. 0 when there is none.
PoolOffset StringListFind(const Pool& pool, const StringList& list, std::string_view text,
                          LetterCase letter_case);
bool StringListContains(const Pool& pool, const StringList& list, std::string_view text,
                        LetterCase letter_case);

// A node's text (terminated) and its length.
const char* StringListNodeText(const Pool& pool, PoolOffset node);
std::string_view StringListNodeView(const Pool& pool, PoolOffset node);

// Iteration. A forward cursor starts at StringListFirst; each StringListNext returns the node's text and
// moves the cursor to the next node; at the end it returns null. Backward iteration starts at
// StringListLast and steps with StringListPrevious.
inline PoolOffset StringListFirst(const StringList& list) {
    return list.first;
}
inline PoolOffset StringListLast(const StringList& list) {
    return list.last;
}
const char* StringListNext(const Pool& pool, PoolOffset& cursor);
const char* StringListPrevious(const Pool& pool, PoolOffset& cursor);

// Every entry, first to last.
std::vector<std::string> StringListEntries(const Pool& pool, const StringList& list);

// A list with a private pool of its own, freed with the object.
class OwnedStringList {
public:
    OwnedStringList() = default;
    ~OwnedStringList() { StringListClear(pool_, list_); }
    OwnedStringList(const OwnedStringList&) = delete;
    OwnedStringList& operator=(const OwnedStringList&) = delete;
    OwnedStringList(OwnedStringList&& other) noexcept : pool_(std::move(other.pool_)), list_(other.list_) {
        other.list_ = StringList{};
    }
    OwnedStringList& operator=(OwnedStringList&&) = delete;

    Pool& pool() { return pool_; }
    const Pool& pool() const { return pool_; }
    StringList& list() { return list_; }
    const StringList& list() const { return list_; }
    std::uint32_t count() const { return list_.count; }
    std::vector<std::string> Entries() const { return StringListEntries(pool_, list_); }

private:
    HeapPool pool_;
    StringList list_;
};

inline void StringListClear(OwnedStringList& l) {
    StringListClear(l.pool(), l.list());
}
inline bool StringListAppend(OwnedStringList& l, std::string_view text) {
    return StringListAppend(l.pool(), l.list(), text);
}
inline PoolOffset StringListFind(const OwnedStringList& l, std::string_view text, LetterCase letter_case) {
    return StringListFind(l.pool(), l.list(), text, letter_case);
}
inline bool StringListContains(const OwnedStringList& l, std::string_view text, LetterCase letter_case) {
    return StringListContains(l.pool(), l.list(), text, letter_case);
}

} // namespace bv
