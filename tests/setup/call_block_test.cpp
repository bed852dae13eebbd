#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/call_block.h"

namespace bv {
namespace {

// A call block over slot arrays with guard bytes after them, so that any write past a slot shows.
struct Table {
    static constexpr char kGuard = '#';
    Table(w95::DWORD capacity, w95::DWORD name_width, w95::DWORD value_width)
        : names(capacity * name_width + 16, kGuard), values(capacity * value_width + 16, kGuard) {
        block.capacity = capacity;
        block.name_width = name_width;
        block.value_width = value_width;
        block.names = names.data();
        block.values = values.data();
    }
    std::string Name(std::size_t i) const { return std::string(SlotText(names.data(), block.name_width, i)); }
    std::string Value(std::size_t i) const {
        return std::string(SlotText(values.data(), block.value_width, i));
    }
    bool GuardsIntact() const {
        auto tail = [](const std::vector<char>& v, std::size_t used) {
            for (std::size_t i = used; i < v.size(); ++i)
                if (v[i] != kGuard) return false;
            return true;
        };
        return tail(names, block.capacity * block.name_width) &&
               tail(values, block.capacity * block.value_width);
    }
    std::vector<char> names, values;
    InstallerCallBlock block;
};

TEST(Variables, AddTakesTheNextSlotAndAFullTableTakesNothing) {
    Table t(2, 64, 261);
    EXPECT_TRUE(AddVariable(t.block, "DBUSERNAME", "Ada"));
    EXPECT_TRUE(AddVariable(t.block, "DBUSERNAME", "Ada")); // a second slot of the same name
    EXPECT_FALSE(AddVariable(t.block, "USERDIR", "C:\\USERS\\"));
    EXPECT_EQ(t.block.count, 2u);
    EXPECT_EQ(t.Name(0), "%DBUSERNAME%");
    EXPECT_EQ(t.Name(1), "%DBUSERNAME%");
    EXPECT_EQ(t.Value(1), "Ada");
    EXPECT_TRUE(t.GuardsIntact());
}

TEST(Variables, SetOverwritesAnExistingNameAndAddsOtherwise) {
    Table t(2, 64, 261);
    EXPECT_TRUE(SetVariable(t.block, "CPU", "I486"));
    EXPECT_TRUE(SetVariable(t.block, "CPU", "PENTIUM"));
    EXPECT_EQ(t.block.count, 1u);
    EXPECT_EQ(t.Value(0), "PENTIUM");
    EXPECT_TRUE(SetVariable(t.block, "OTHER", "x"));
    EXPECT_FALSE(SetVariable(t.block, "THIRD", "y"));
    EXPECT_TRUE(SetVariable(t.block, "CPU", "I386")); // a full table still updates what it holds
    EXPECT_EQ(t.Value(0), "I386");
    EXPECT_EQ(t.block.count, 2u);
}

TEST(Variables, OverlongTextsAreCutAtTheirSlots) {
    Table t(3, 8, 5);
    std::string long_value(300, 'v');
    EXPECT_TRUE(AddVariable(t.block, "DBUSERNAME", long_value));
    EXPECT_EQ(t.Name(0), "%DBUSER");
    EXPECT_EQ(t.Value(0), "vvvv");
    EXPECT_EQ(t.names[7], '\0');
    EXPECT_EQ(t.values[4], '\0');
    // A long name set twice keeps one slot: the comparison uses the name as the slot holds it.
    EXPECT_TRUE(SetVariable(t.block, "VERYLONGNAME", "1"));
    EXPECT_TRUE(SetVariable(t.block, "VERYLONGNAME", "2"));
    EXPECT_EQ(t.block.count, 2u);
    EXPECT_EQ(t.Value(1), "2");
    EXPECT_TRUE(t.GuardsIntact());
}

TEST(Variables, BlocksWithoutUsableSlotsAreRefused) {
    struct Case {
        const char* what;
        w95::DWORD capacity, name_width, value_width, count;
        bool null_slots;
    };
    const std::vector<Case> cases = {
        {"no capacity", 0, 64, 261, 0, false},   {"name width 0", 4, 0, 261, 0, false},
        {"value width 0", 4, 64, 0, 0, false},   {"count beyond capacity", 2, 64, 261, 7, false},
        {"no slot arrays", 4, 64, 261, 0, true},
    };
    for (const auto& c : cases) {
        Table t(c.capacity, c.name_width, c.value_width);
        t.block.count = c.count;
        if (c.null_slots) t.block.names = t.block.values = nullptr;
        EXPECT_FALSE(AddVariable(t.block, "A", "B")) << c.what;
        EXPECT_FALSE(SetVariable(t.block, "A", "B")) << c.what;
        EXPECT_EQ(t.block.count, c.count) << c.what;
        EXPECT_TRUE(t.GuardsIntact()) << c.what;
    }
}

} // namespace
} // namespace bv
