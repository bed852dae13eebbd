// Restriction lists in memory: appending, unlinking, finding with and without case, iterating.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/string_list.h"

namespace {

std::vector<std::string> Forward(const bv::OwnedStringList& l) {
    std::vector<std::string> out;
    bv::PoolOffset cursor = bv::StringListFirst(l.list());
    while (const char* text = bv::StringListNext(l.pool(), cursor))
        out.emplace_back(text);
    return out;
}

std::vector<std::string> Backward(const bv::OwnedStringList& l) {
    std::vector<std::string> out;
    bv::PoolOffset cursor = bv::StringListLast(l.list());
    while (const char* text = bv::StringListPrevious(l.pool(), cursor))
        out.emplace_back(text);
    return out;
}

// A pool that refuses every allocation after the first `budget`.
class TightPool final : public bv::Pool {
public:
    explicit TightPool(int budget) : budget_(budget) {}
    bv::PoolOffset Allocate(std::uint32_t size) override { return budget_-- > 0 ? heap_.Allocate(size) : 0; }
    void Free(bv::PoolOffset offset) override { heap_.Free(offset); }
    void* At(bv::PoolOffset offset) override { return heap_.At(offset); }
    using Pool::At;

private:
    int budget_;
    bv::HeapPool heap_;
};

TEST(StringList, AppendsInOrderAndIteratesBothWays) {
    bv::OwnedStringList l;
    for (const char* s : {"NOTEPAD.EXE", "", "  two blanks", "WRITE.EXE"})
        ASSERT_EQ(bv::StringListAppend(l, s), 1);
    EXPECT_EQ(l.count(), 4u);
    EXPECT_EQ(Forward(l), (std::vector<std::string>{"NOTEPAD.EXE", "", "  two blanks", "WRITE.EXE"}));
    EXPECT_EQ(Backward(l), (std::vector<std::string>{"WRITE.EXE", "  two blanks", "", "NOTEPAD.EXE"}));
    bv::PoolOffset node = l.list().first;
    EXPECT_EQ(l.pool().As<bv::StringListNode>(node)->length, 11);
    bv::StringListClear(l);
    EXPECT_EQ(l.count(), 0u);
    EXPECT_EQ(l.list().first, 0u);
    EXPECT_EQ(l.list().last, 0u);
    EXPECT_TRUE(Forward(l).empty());
}

TEST(StringList, NodeIsOneBlockOfLengthPlusEleven) {
    struct SizeRecorder final : bv::Pool {
        std::vector<std::uint32_t> sizes;
        bv::HeapPool heap;
        bv::PoolOffset Allocate(std::uint32_t size) override {
            sizes.push_back(size);
            return heap.Allocate(size);
        }
        void Free(bv::PoolOffset o) override { heap.Free(o); }
        void* At(bv::PoolOffset o) override { return heap.At(o); }
    } pool;
    bv::StringList list;
    ASSERT_EQ(bv::StringListAppend(pool, list, "C:\\DOS"), 1);
    ASSERT_EQ(bv::StringListAppend(pool, list, ""), 1);
    EXPECT_EQ(pool.sizes, (std::vector<std::uint32_t>{17, 11}));
    EXPECT_STREQ(bv::StringListNodeText(pool, list.first), "C:\\DOS");
    bv::StringListClear(pool, list);
}

TEST(StringList, FailedAllocationLeavesListUnchanged) {
    TightPool pool(2);
    bv::StringList list;
    EXPECT_EQ(bv::StringListAppend(pool, list, "A"), 1);
    EXPECT_EQ(bv::StringListAppend(pool, list, "B"), 1);
    EXPECT_EQ(bv::StringListAppend(pool, list, "C"), 0);
    EXPECT_EQ(list.count, 2u);
    EXPECT_EQ(bv::StringListEntries(pool, list), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(bv::StringListAppend(pool, list, std::string(70000, 'x')), 0);
    EXPECT_EQ(list.count, 2u);
    bv::StringListClear(pool, list);
}

TEST(StringList, UnlinkRemovesOnlyItsOwnNodes) {
    bv::OwnedStringList l;
    for (const char* s : {"A", "B", "C", "D"})
        bv::StringListAppend(l, s);
    bv::PoolOffset b = bv::StringListFind(l, "B", bv::LetterCase::Match);
    bv::PoolOffset a = bv::StringListFind(l, "A", bv::LetterCase::Match);
    bv::PoolOffset d = bv::StringListFind(l, "D", bv::LetterCase::Match);
    ASSERT_NE(b, 0u);
    EXPECT_EQ(bv::StringListUnlink(l.pool(), l.list(), b), 1);
    EXPECT_EQ(bv::StringListUnlink(l.pool(), l.list(), b), 0); // no longer in the list
    EXPECT_EQ(bv::StringListUnlink(l.pool(), l.list(), 0), 0);
    EXPECT_EQ(bv::StringListUnlink(l.pool(), l.list(), a), 1);
    EXPECT_EQ(bv::StringListUnlink(l.pool(), l.list(), d), 1);
    EXPECT_EQ(Forward(l), (std::vector<std::string>{"C"}));
    EXPECT_EQ(Backward(l), (std::vector<std::string>{"C"}));
    EXPECT_EQ(l.count(), 1u);
    // The unlinked node still holds its text until it is freed.
    EXPECT_STREQ(bv::StringListNodeText(l.pool(), b), "B");
    for (bv::PoolOffset n : {a, b, d})
        bv::StringListFreeNode(l.pool(), n);

    // A node of another list with the same pool is not this list's.
    bv::StringList other;
    bv::StringListAppend(l.pool(), other, "C");
    EXPECT_EQ(bv::StringListUnlink(l.pool(), l.list(), other.first), 0);
    EXPECT_EQ(l.count(), 1u);
    bv::StringListClear(l.pool(), other);
}

struct FindCase {
    const char* text;
    bv::LetterCase letter_case;
    const char* found; // the entry found, or null
};

constexpr bv::LetterCase kMatch = bv::LetterCase::Match;
constexpr bv::LetterCase kIgnore = bv::LetterCase::Ignore;

class StringListFindTable : public testing::TestWithParam<FindCase> {};

TEST_P(StringListFindTable, LengthsFirstThenBytesOrLetters) {
    bv::OwnedStringList l;
    for (const char* s :
         {"C:\\WINDOWS\\NOTEPAD.EXE", "notepad.exe", "NOTEPAD.EXE", "\xC9T\xC9.DOC", "PBRUSH"})
        bv::StringListAppend(l, s);
    const FindCase& c = GetParam();
    bv::PoolOffset node = bv::StringListFind(l, c.text, c.letter_case);
    EXPECT_EQ(bv::StringListContains(l, c.text, c.letter_case), c.found != nullptr);
    if (c.found)
        EXPECT_STREQ(bv::StringListNodeText(l.pool(), node), c.found);
    else
        EXPECT_EQ(node, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StringListFindTable,
    testing::Values(FindCase{"NOTEPAD.EXE", kMatch, "NOTEPAD.EXE"},        // exact: the upper-case one
                    FindCase{"NOTEPAD.EXE", kIgnore, "notepad.exe"},       // ignoring case: the first
                    FindCase{"c:\\windows\\notepad.exe", kMatch, nullptr}, // case differs
                    FindCase{"c:\\windows\\notepad.exe", kIgnore, "C:\\WINDOWS\\NOTEPAD.EXE"},
                    FindCase{"NOTEPAD", kIgnore, nullptr},               // without extension: length differs
                    FindCase{"NOTEPAD.EX", kIgnore, nullptr},            // prefix of an entry
                    FindCase{"notepad.exe ", kIgnore, nullptr},          // one more character
                    FindCase{"\xE9t\xE9.doc", kIgnore, "\xC9T\xC9.DOC"}, // accented ANSI letters fold too
                    FindCase{"\xE9t\xE9.doc", kMatch, nullptr}, FindCase{"pbrush", kIgnore, "PBRUSH"},
                    FindCase{"", kIgnore, nullptr}));

TEST(StringList, FindInEmptyListFindsNothing) {
    bv::OwnedStringList l;
    EXPECT_EQ(bv::StringListFind(l, "", bv::LetterCase::Ignore), 0u);
    bv::StringListAppend(l, "");
    EXPECT_NE(bv::StringListFind(l, "", bv::LetterCase::Match), 0u);
}

} // namespace
