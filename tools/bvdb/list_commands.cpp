// bvdb list, write-list: one section of a list file.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include <optional>

#include "database/ansi_text.h"
#include "database/database.h"
#include "database/list_file.h"
#include "database/safe_file.h"
#include "tools/bvdb/bvdb.h"
#include "tools/common/ansi_text.h"

namespace bvdb {

namespace {

// Why the file at `path` is not a list file, or "" when it is one (or does not exist). A list file is text:
// a database, NUL bytes or other control characters than tab, CR, LF and end-of-file mean it is not.
std::string NotAListFile(const std::string& bytes) {
    bv::SecurityDatabase probe;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (bv::ReadDatabaseImage(probe, {data, bytes.size()}) == bv::DbOk) return "it is a security database";
    if (bytes.find('\0') != std::string::npos) return "it holds NUL bytes";
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && u != '\t' && u != '\r' && u != '\n' && u != 0x1A) return "it holds binary data";
    }
    return "";
}

// The names of the sections other than `section` that the reader's prefix rule would take for it (a
// header "[UnsweptExtensions]" is selected by "Unswept"), at most a few of them named.
std::string OtherSectionsSelected(const std::string& bytes, const std::string& section) {
    std::string names;
    std::size_t count = 0;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", at);
        if (end == std::string::npos) end = bytes.size();
        const std::string line = bv::ReaderViewOfLine(std::string_view(bytes).substr(at, end - at));
        at = end + 1;
        if (!bv::IsSectionHeader(line, section)) continue;
        std::string_view name = std::string_view(line).substr(1);
        name = name.substr(0, name.find(']'));
        if (bv::AnsiEqualNoCase(name, section)) continue;
        if (++count <= 5) names += (names.empty() ? "[" : ", [") + std::string(name) + "]";
    }
    if (count > 5) names += " and " + std::to_string(count - 5) + " more";
    return names;
}

// The existing file's bytes when the command may work on it; else reports and returns nullopt.
std::optional<std::string> ListFileFor(const std::string& path, const std::string& file,
                                       const std::string& section) {
    std::string bytes;
    const w95::DWORD read = bv::ReadWholeFile(path.c_str(), bytes);
    if (read != w95::ERROR_SUCCESS && read != w95::ERROR_FILE_NOT_FOUND) {
        Fail("cannot read " + file + " (" + WindowsErrorWords(read) + ")");
        return std::nullopt;
    }
    if (std::string why = NotAListFile(bytes); !why.empty()) {
        Fail(file + " is not a list file (" + why + "); it is unchanged");
        return std::nullopt;
    }
    if (std::string others = OtherSectionsSelected(bytes, section); !others.empty()) {
        Fail("the section name \"" + section + "\" would also select " + others +
             " (a section is found by the start of its name); give the whole name");
        return std::nullopt;
    }
    return bytes;
}

int RunList(const Options& options, const std::string& file, const std::string& section) {
    std::string path, error;
    auto program = Program::OpenFor(options, file, &path, &error);
    if (!program) return Fail(error);
    if (!ListFileFor(path, file, section)) return 1;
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
    if (!ListFileFor(path, file, section)) return 1;
    if (!bv::WriteListSection(list, path.c_str(), section))
        return Fail("cannot write the section " + section + " of " + file + "; it is unchanged");
    return 0;
}

} // namespace

// The list file of a group of the machine's local database: its Windows path, or nullopt with `error`.
static std::optional<std::string> GroupListFile(const Options& options, const std::string& group_utf8,
                                                std::string* error) {
    auto program = Program::Open(options, error);
    if (!program) return std::nullopt;
    bv::SecurityDatabase db;
    bv::InitDatabase(db, bv::DatabaseLocal);
    if (bv::DbError e = bv::ReadDatabase(db); e != bv::DbOk) {
        *error = std::string(db.path) + ": error " + std::to_string(static_cast<int>(e)) + ": " +
                 bv::DbErrorMessage(e);
        return std::nullopt;
    }
    auto name = bvtools::Utf8ToAnsi(group_utf8);
    if (const bv::UserRecord* u = name ? bv::FindUserByName(db, *name) : nullptr) {
        std::string path = db.path;
        return path.substr(0, path.find_last_of('\\') + 1) + std::string(u->list_file());
    }
    *error = "no group named \"" + group_utf8 + "\" in " + db.path;
    return std::nullopt;
}

void AddListCommands(CLI::App& app, Options& options) {
    auto file = std::make_shared<std::string>();
    auto section = std::make_shared<std::string>();
    auto group = std::make_shared<std::string>();
    // With --group NAME the only argument is the section, and the file is that group's list file.
    auto resolve = [&options, file, section, group]() -> bool {
        if (group->empty()) {
            if (section->empty()) {
                options.exit_code =
                    Fail("give the list file and the section, or --group NAME and the section");
                return false;
            }
            return true;
        }
        if (!section->empty()) {
            options.exit_code = Fail("give either a list file or --group NAME, not both");
            return false;
        }
        *section = *file;
        std::string error;
        auto path = GroupListFile(options, *group, &error);
        if (!path) {
            options.exit_code = Fail(error);
            return false;
        }
        *file = *path;
        return true;
    };
    auto* list = app.add_subcommand("list", "print the entries of a section of a list file, one per line");
    list->add_option("FILE", *file, "the list file (a Windows path on the machine, or a host path)")
        ->required();
    list->add_option("SECTION", *section, "the section name, as in [AllowedPrograms]");
    list->add_option("--group", *group, "the list file of this group of the machine's LOCAL\\BV.DB");
    list->callback([&options, file, section, resolve] {
        if (resolve()) options.exit_code = RunList(options, *file, *section);
    });

    auto* write =
        app.add_subcommand("write-list", "replace a section of a list file by the lines of standard input");
    write->add_option("FILE", *file, "the list file (a Windows path on the machine, or a host path)")
        ->required();
    write->add_option("SECTION", *section, "the section name");
    write->add_option("--group", *group, "the list file of this group of the machine's LOCAL\\BV.DB");
    write->callback([&options, file, section, resolve] {
        if (resolve()) options.exit_code = RunWriteList(options, *file, *section);
    });
}

} // namespace bvdb
