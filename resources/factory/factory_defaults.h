// Factory defaults shipped with Brimvault: the list files of a fresh installation and the groups of its
// databases. The installer writes them below the install directory:
//   DEFS\BV.DB          factory database: new-database header, the class-1 group "Startup"
//   DEFS\RESOURCE.LFL   the lists shipped with the system (kResourceListFile)
//   DEFS\BASIC.LFL, LOCAL\BASIC.LFL   lists shared by all groups of a database (kBasicListFile)
//   LOCAL\BV.DB         working database: "Startup" (class 1) and the single-user group (class 2)
// Every group gets a list file of its own holding kGroupListFile: the dangerous DOS commands as its
// RestrictedCommands, the list shown in "Lock Dangerous DOS Commands" mode.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace bv::factory {

struct ListSection {
    std::string_view name;
    std::span<const std::string_view> entries;
};

struct FactoryGroup {
    std::string_view name;
    std::uint8_t user_class;
};

// The install directory, and the loader program that Windows starts through the RunServices value
// "Brimvault" (the install directory is read back from that value).
inline constexpr std::string_view kInstallDirectory = "C:\\BV95\\";
inline constexpr std::string_view kLoaderProgramName = "BVLOADER.EXE";

inline constexpr std::string_view kStartupGroupName = "Startup";
inline constexpr std::string_view kSingleUserGroupName = "Single User";

// Groups of DEFS\BV.DB and of LOCAL\BV.DB, in database order.
std::span<const FactoryGroup> DefaultsDatabaseGroups();
std::span<const FactoryGroup> LocalDatabaseGroups();

// The sections of each factory list file, in file order.
std::span<const ListSection> ResourceListSections();
std::span<const ListSection> BasicListSections();
std::span<const ListSection> GroupListSections();

// A list file's bytes: each section's header and entries, lines ending with CR LF.
std::string ListFileText(std::span<const ListSection> sections);

} // namespace bv::factory
