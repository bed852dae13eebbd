#include "database/string_list.h"

#include <cstring>

#include "database/ansi_text.h"

namespace bv {

namespace {

StringListNode* NodeAt(Pool& pool, PoolOffset node) {
    return pool.As<StringListNode>(node);
}
const StringListNode* NodeAt(const Pool& pool, PoolOffset node) {
    return pool.As<StringListNode>(node);
}
const char* TextOf(const StringListNode* node) {
    return reinterpret_cast<const char*>(node) + kStringListNodeTextOffset;
}

} // namespace

void StringListClear(Pool& pool, StringList& list) {
    PoolOffset node = list.first;
    while (node != 0) {
        const StringListNode* n = NodeAt(pool, node);
        PoolOffset next = n ? n->next : 0;
        pool.Free(node);
        node = next;
    }
    list = StringList{};
}

bool StringListAppend(Pool& pool, StringList& list, std::string_view text) {
    if (text.size() > kStringListMaxTextLength) return false;
    auto length = static_cast<std::uint32_t>(text.size());
    PoolOffset node = pool.Allocate(length + kStringListNodeTextOffset + 1);
    if (node == 0) return false;
    auto* n = NodeAt(pool, node);
    n->next = 0;
    n->previous = list.last;
    n->length = static_cast<std::uint16_t>(length);
    char* dest = reinterpret_cast<char*>(n) + kStringListNodeTextOffset;
    if (length) std::memcpy(dest, text.data(), length);
    dest[length] = '\0';
    if (list.last != 0)
        NodeAt(pool, list.last)->next = node;
    else
        list.first = node;
    list.last = node;
    ++list.count;
    return true;
}

bool StringListUnlink(Pool& pool, StringList& list, PoolOffset node) {
    if (node == 0) return false;
    PoolOffset at = list.first;
    while (at != 0 && at != node)
        at = NodeAt(pool, at)->next;
    if (at == 0) return false;
    auto* n = NodeAt(pool, node);
    if (n->previous != 0)
        NodeAt(pool, n->previous)->next = n->next;
    else
        list.first = n->next;
    if (n->next != 0)
        NodeAt(pool, n->next)->previous = n->previous;
    else
        list.last = n->previous;
    n->next = n->previous = 0;
    --list.count;
    return true;
}

void StringListFreeNode(Pool& pool, PoolOffset node) {
    pool.Free(node);
}

PoolOffset StringListFind(const Pool& pool, const StringList& list, std::string_view text,
                          LetterCase letter_case) {
    for (PoolOffset at = list.first; at != 0;) {
        const StringListNode* n = NodeAt(pool, at);
        if (n->length == text.size()) {
            std::string_view mine(TextOf(n), n->length);
            if (letter_case == LetterCase::Match ? mine == text : AnsiEqualNoCase(mine, text)) return at;
        }
        at = n->next;
    }
    return 0;
}

bool StringListContains(const Pool& pool, const StringList& list, std::string_view text,
                        LetterCase letter_case) {
    return StringListFind(pool, list, text, letter_case) != 0;
}

const char* StringListNodeText(const Pool& pool, PoolOffset node) {
    const StringListNode* n = NodeAt(pool, node);
    return n ? TextOf(n) : nullptr;
}

std::string_view StringListNodeView(const Pool& pool, PoolOffset node) {
    const StringListNode* n = NodeAt(pool, node);
    return n ? std::string_view(TextOf(n), n->length) : std::string_view();
}

const char* StringListNext(const Pool& pool, PoolOffset& cursor) {
    const StringListNode* n = NodeAt(pool, cursor);
    if (!n) {
        cursor = 0;
        return nullptr;
    }
    cursor = n->next;
    return TextOf(n);
}

const char* StringListPrevious(const Pool& pool, PoolOffset& cursor) {
    const StringListNode* n = NodeAt(pool, cursor);
    if (!n) {
        cursor = 0;
        return nullptr;
    }
    cursor = n->previous;
    return TextOf(n);
}

std::vector<std::string> StringListEntries(const Pool& pool, const StringList& list) {
    std::vector<std::string> out;
    out.reserve(list.count);
    for (PoolOffset at = list.first; at != 0; at = NodeAt(pool, at)->next)
        out.emplace_back(StringListNodeView(pool, at));
    return out;
}

} // namespace bv
