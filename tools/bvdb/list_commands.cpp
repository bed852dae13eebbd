// bvdb list, write-list: one section of a list file.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "database/list_file.h"
#include "tools/bvdb/bvdb.h"

namespace bvdb {

namespace {

int RunList(const Options& options, const std::string& file, const std::string& section) {
    std::string path, error;
    auto program = Program::OpenFor(options, file, &path, &error);
    if (!program) return Fail(error);
    bv::OwnedStringList list;
    if (!bv::ReadListSection(list, path.c_str(), section)) return Fail("cannot open the list file " + file);
    bv::PoolOffset cursor = bv::StringListFirst(list.list());
    while (cursor != 0) {
        std::string_view entry = bv::StringListNodeView(list.pool(), cursor);
        bv::StringListNext(list.pool(), cursor);
        std::fwrite(entry.data(), 1, entry.size(), stdout);
        std::fputc('\n', stdout);
    }
    return 0;
}

int RunWriteList(const Options& options, const std::string& file, const std::string& section) {
    if (!bv::IsWritableSectionName(section))
        return Fail("\"" + section + "\" cannot be a section name (1-250 printable characters, no \"]\")");
    bv::OwnedStringList list;
    std::string line;
    for (int number = 1; std::getline(std::cin, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue; // empty lines carry no meaning in a list file
        if (!bv::IsWritableEntry(line))
            return Fail("line " + std::to_string(number) +
                        " cannot be a list entry (at most 253 characters, not beginning with \"[\"); " +
                        file + " is unchanged");
        if (!bv::StringListAppend(list, line)) return Fail("out of memory");
    }
    std::string path, error;
    auto program = Program::OpenFor(options, file, &path, &error);
    if (!program) return Fail(error);
    if (!bv::WriteListSection(list, path.c_str(), section))
        return Fail("cannot write the section " + section + " of " + file + "; it is unchanged");
    return 0;
}

} // namespace

void AddListCommands(CLI::App& app, Options& options) {
    auto file = std::make_shared<std::string>();
    auto section = std::make_shared<std::string>();
    auto* list = app.add_subcommand("list", "print the entries of a section of a list file, one per line");
    list->add_option("FILE", *file, "the list file (a Windows path on the machine, or a host path)")
        ->required();
    list->add_option("SECTION", *section, "the section name, as in [AllowedPrograms]")->required();
    list->callback([&options, file, section] { options.exit_code = RunList(options, *file, *section); });

    auto* write =
        app.add_subcommand("write-list", "replace a section of a list file by the lines of standard input");
    write->add_option("FILE", *file, "the list file (a Windows path on the machine, or a host path)")
        ->required();
    write->add_option("SECTION", *section, "the section name")->required();
    write->callback(
        [&options, file, section] { options.exit_code = RunWriteList(options, *file, *section); });
}

} // namespace bvdb
