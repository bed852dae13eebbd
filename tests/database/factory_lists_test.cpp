// The factory list files read back through the list-file reader as the system reads them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "database/list_file.h"
#include "resources/factory/factory_defaults.h"

namespace {

std::vector<std::string> ReadSection(const std::string& file, std::string_view section) {
    bv::MemoryByteSource source(file);
    bv::OwnedStringList list;
    bv::ReadListSection(list.pool(), list.list(), source, section);
    return list.Entries();
}

TEST(FactoryLists, EverySectionReadsBackEntryForEntry) {
    for (auto sections : {bv::factory::ResourceListSections(), bv::factory::BasicListSections(),
                          bv::factory::GroupListSections()}) {
        std::string file = bv::factory::ListFileText(sections);
        for (const auto& s : sections) {
            std::vector<std::string> expected(s.entries.begin(), s.entries.end());
            EXPECT_FALSE(expected.empty()) << s.name;
            EXPECT_EQ(ReadSection(file, s.name), expected) << s.name;
            for (auto e : s.entries)
                EXPECT_TRUE(bv::IsWritableEntry(e)) << e;
        }
    }
}

TEST(FactoryLists, ResourceFileHoldsEverySectionTheSystemReads) {
    std::string file = bv::factory::ListFileText(bv::factory::ResourceListSections());
    for (const char* name : {"AlwaysAllowedPrograms", "SmartModeFileSaveOnlyPrograms",
                             "AlwaysSmartModeExceptions", "AllDOSCommands", "AllExplorerMenus", "SnapBoltDOS",
                             "SnapBoltWin", "SnapBoltEXEExts", "AccessibleFiles", "AccessibleFileExceptions"})
        EXPECT_FALSE(ReadSection(file, name).empty()) << name;
    std::string basic = bv::factory::ListFileText(bv::factory::BasicListSections());
    for (const char* name : {"SmartModeExceptions", "UnsweptExtensions", "UnsweptDirectories"})
        EXPECT_FALSE(ReadSection(basic, name).empty()) << name;
}

TEST(FactoryLists, DangerousCommandsAreDosCommands) {
    auto all = ReadSection(bv::factory::ListFileText(bv::factory::ResourceListSections()), "AllDOSCommands");
    auto dangerous =
        ReadSection(bv::factory::ListFileText(bv::factory::GroupListSections()), "RestrictedCommands");
    std::set<std::string> known(all.begin(), all.end());
    for (const auto& c : {"FORMAT", "FDISK", "DELTREE", "SYS"})
        EXPECT_NE(std::find(dangerous.begin(), dangerous.end(), c), dangerous.end()) << c;
    for (const auto& c : dangerous)
        EXPECT_TRUE(known.count(c)) << c;
}

TEST(FactoryLists, ExplorerMenuEntriesHaveMenuItemAndCommand) {
    auto menus =
        ReadSection(bv::factory::ListFileText(bv::factory::ResourceListSections()), "AllExplorerMenus");
    std::vector<std::string> names;
    std::set<unsigned long> ids;
    for (const auto& e : menus) {
        auto tab = e.find('\t');
        ASSERT_NE(tab, std::string::npos) << e;
        auto bar = e.find('|');
        ASSERT_LT(bar + 1, tab) << e; // a menu name and an item text
        unsigned long id = std::stoul(e.substr(tab + 1));
        EXPECT_GT(id, 0u) << e;
        EXPECT_TRUE(ids.insert(id).second) << "duplicate id in " << e;
        std::string menu = e.substr(0, bar);
        if (std::find(names.begin(), names.end(), menu) == names.end()) names.push_back(menu);
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"File", "Edit", "View", "Tools"})); // the editor's four buttons
    EXPECT_NE(std::find(menus.begin(), menus.end(), "File|Rena&me\t28690"), menus.end());
}

TEST(FactoryLists, SmartModeExceptionsStartWithTheAlwaysExceptions) {
    auto always = ReadSection(bv::factory::ListFileText(bv::factory::ResourceListSections()),
                              "AlwaysSmartModeExceptions");
    auto basic =
        ReadSection(bv::factory::ListFileText(bv::factory::BasicListSections()), "SmartModeExceptions");
    EXPECT_EQ(basic, always);
    for (const auto& e :
         ReadSection(bv::factory::ListFileText(bv::factory::BasicListSections()), "UnsweptExtensions"))
        EXPECT_EQ(e.front(), '.') << e; // the sweep matches extensions with their dot
}

TEST(FactoryGroups, StartupAndSingleUser) {
    auto defs = bv::factory::DefaultsDatabaseGroups();
    ASSERT_EQ(defs.size(), 1u);
    EXPECT_EQ(defs[0].name, "Startup");
    EXPECT_EQ(defs[0].user_class, 1);
    auto local = bv::factory::LocalDatabaseGroups();
    ASSERT_EQ(local.size(), 2u);
    EXPECT_EQ(local[0].user_class, 1);
    EXPECT_EQ(local[1].user_class, 2);
    EXPECT_LE(local[1].name.size(), 16u);
}

} // namespace
