// The machine directory's own files and folders: never reached through symbolic links, never outside the
// machine unless it says so, never a file that is not regular, never someone else's files overwritten.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/test_machine.h"
#include "w95/sim/machine.h"
#include "w95/windows.h"

namespace fs = std::filesystem;
using w95::sim::Machine;

namespace {
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteAll(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}
// A fresh machine in `root`/m, with a folder `root`/outside beside it.
fs::path NewMachine(const fs::path& root) {
    std::string error;
    fs::create_directories(root / "outside");
    auto m = Machine::Create(root / "m", Machine::DefaultConfig(), false, &error);
    EXPECT_TRUE(m) << error;
    return root / "m";
}
} // namespace

TEST(MachineFiles, InitRefusesAFolderWithFilesUnlessForced) {
    bvtest::TempDir dir;
    fs::create_directories(dir.path() / "empty" / "sub");
    std::string error;
    EXPECT_TRUE(Machine::Create(dir.path() / "empty", Machine::DefaultConfig(), false, &error)) << error;

    // A machine without its configuration: its database must not be installed over.
    fs::create_directories(dir.path() / "old" / "C" / "BV95" / "LOCAL");
    WriteAll(dir.path() / "old" / "C" / "BV95" / "LOCAL" / "BV.DB", "the school's groups");
    EXPECT_FALSE(Machine::Create(dir.path() / "old", Machine::DefaultConfig(), false, &error));
    EXPECT_NE(error.find("not empty"), std::string::npos) << error;
    EXPECT_NE(error.find("BV.DB"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir.path() / "old" / "machine.json"));
    EXPECT_TRUE(Machine::Create(dir.path() / "old", Machine::DefaultConfig(), true, &error)) << error;
    EXPECT_EQ(ReadAll(dir.path() / "old" / "C" / "BV95" / "LOCAL" / "BV.DB"), "the school's groups");
}

TEST(MachineFiles, ConfigurationThroughALinkOrNotARegularFileIsRefused) {
    bvtest::TempDir dir;
    fs::path m = NewMachine(dir.path());
    std::string error;
    const std::string config = ReadAll(m / "machine.json");

    // machine.json a link to a configuration elsewhere.
    WriteAll(dir.path() / "outside" / "machine.json", config);
    fs::remove(m / "machine.json");
    fs::create_symlink(dir.path() / "outside" / "machine.json", m / "machine.json");
    EXPECT_FALSE(Machine::Open(m, &error));
    EXPECT_NE(error.find((m / "machine.json").string() + ": is a symbolic link"), std::string::npos) << error;

    // A FIFO: refused at once instead of blocking every program.
    fs::remove(m / "machine.json");
    ASSERT_EQ(mkfifo((m / "machine.json").c_str(), 0644), 0);
    EXPECT_FALSE(Machine::Open(m, &error));
    EXPECT_NE(error.find("machine.json: not a regular file"), std::string::npos) << error;
    fs::remove(m / "machine.json");
    WriteAll(m / "machine.json", config);

    // machine.json.new a link to an outside file: the file is not written, machine.json stays a file.
    auto opened = Machine::Open(m, &error);
    ASSERT_TRUE(opened) << error;
    WriteAll(dir.path() / "outside" / "victim", "keep me");
    fs::create_symlink(dir.path() / "outside" / "victim", m / "machine.json.new");
    EXPECT_FALSE(opened->Save(&error));
    EXPECT_NE(error.find("machine.json.new: is a symbolic link"), std::string::npos) << error;
    EXPECT_EQ(ReadAll(dir.path() / "outside" / "victim"), "keep me");
    EXPECT_FALSE(fs::is_symlink(m / "machine.json"));
    // A leftover file of an interrupted save is replaced.
    fs::remove(m / "machine.json.new");
    WriteAll(m / "machine.json.new", "half");
    EXPECT_TRUE(opened->Save(&error)) << error;
    EXPECT_FALSE(fs::exists(m / "machine.json.new"));
}

TEST(MachineFiles, RegistryFilesThroughLinksAreRefusedAndTheirTargetsUntouched) {
    for (const char* name : {"registry.db.gen", "registry.db"}) {
        SCOPED_TRACE(name);
        bvtest::TempDir dir;
        fs::path m = NewMachine(dir.path());
        fs::remove(m / name);
        fs::path target = dir.path() / "outside" / "target";
        fs::create_symlink(target, m / name); // dangling: the target must not be created either
        std::string error;
        auto machine = Machine::Open(m, &error);
        ASSERT_TRUE(machine) << error;
        w95::sim::Session s(std::move(*machine));
        s.AdoptHostThread(s.CreateProcess("C:\\T.EXE", "T.EXE"));
        w95::HKEY key = nullptr;
        EXPECT_NE(w95::RegCreateKeyExA(w95::HKEY_LOCAL_MACHINE, "SOFTWARE\\Probe", 0, nullptr, 0, 0, nullptr,
                                       &key, nullptr),
                  w95::ERROR_SUCCESS);
        EXPECT_FALSE(fs::exists(target));
        auto errors = s.transcript().Of(w95::sim::kind::RegistryError);
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors[0].text.find(std::string(name) + " is a symbolic link"), std::string::npos)
            << errors[0].text;
    }
}

TEST(MachineFiles, DriveFoldersAreRealFoldersInsideTheMachineUnlessAllowed) {
    bvtest::TempDir dir;
    fs::path m = NewMachine(dir.path());
    fs::create_directories(m / "real");
    fs::create_directory_symlink(dir.path() / "outside", m / "linked");
    const std::string outside = (dir.path() / "outside").string();
    struct Case {
        std::string drive;   // the D: entry
        const char* problem; // null: accepted
    } cases[] = {
        {R"({"letter": "D", "type": "fixed", "host": "real"})", nullptr},
        {R"({"letter": "D", "type": "fixed", "host": "../outside"})", "is outside the machine directory"},
        {R"({"letter": "D", "type": "fixed", "host": ")" + outside + R"("})",
         "is outside the machine directory"},
        {R"({"letter": "D", "type": "fixed", "host": "linked"})", "is a symbolic link"},
        {R"({"letter": "D", "type": "fixed", "host": "linked/.."})", "is outside the machine directory"},
        {R"({"letter": "D", "type": "fixed", "host": "."})", "is outside the machine directory"},
        {R"({"letter": "D", "type": "fixed", "host": "machine.json"})", "is not a folder"},
        {R"({"letter": "D", "type": "fixed", "host": "../outside", "outside_machine": true})", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drive);
        WriteAll(m / "machine.json",
                 R"({"drives": [{"letter": "C", "type": "fixed", "host": "C"}, )" + c.drive + "]}");
        std::string error;
        auto opened = Machine::Open(m, &error);
        if (!c.problem) {
            ASSERT_TRUE(opened) << error;
            EXPECT_EQ(opened->drive('D')->host, fs::canonical(opened->drive('D')->host));
            continue;
        }
        EXPECT_FALSE(opened);
        EXPECT_NE(error.find("drive D: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    }
    // The permission is kept when the configuration is written back.
    WriteAll(
        m / "machine.json",
        R"({"drives": [{"letter": "C", "type": "fixed", "host": "C"}, {"letter": "D", "type": "fixed", "host": ")" +
            outside + R"(", "outside_machine": true}]})");
    std::string error;
    auto opened = Machine::Open(m, &error);
    ASSERT_TRUE(opened) << error;
    ASSERT_TRUE(opened->Save(&error)) << error;
    EXPECT_TRUE(Machine::Open(m, &error)) << error;
}

TEST(MachineFiles, ManySharesAndTheirDuplicates) {
    bvtest::TempDir dir;
    fs::path m = NewMachine(dir.path());
    std::string shares;
    for (int i = 0; i < 60000; ++i)
        shares +=
            std::string(i ? "," : "") + R"({"unc": "\\\\SRV\\S)" + std::to_string(i) + R"(", "host": "s"})";
    const std::string head = R"({"drives": [{"letter": "C", "type": "fixed", "host": "C"}], "shares": [)";
    WriteAll(m / "machine.json", head + shares + "]}");
    std::string error;
    auto opened = Machine::Open(m, &error);
    ASSERT_TRUE(opened) << error;
    EXPECT_EQ(opened->config().shares.size(), 60000u);
    // Names differing only in case are the same share.
    WriteAll(m / "machine.json", head + shares + R"(, {"unc": "\\\\srv\\s59999", "host": "s"}]})");
    EXPECT_FALSE(Machine::Open(m, &error));
    EXPECT_NE(error.find("share 60001: \\\\srv\\s59999 is listed twice"), std::string::npos) << error;
}
