// Machine directories: creation, reopening, and a clear error for every broken configuration.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/test_machine.h"
#include "w95/sim/machine.h"

using w95::sim::DriveKind;
using w95::sim::Machine;

TEST(Machine, CreatedMachineOpensWithItsDrivesAndShares) {
    bvtest::TempDir dir;
    auto config = Machine::DefaultConfig();
    config.drives.push_back(w95::sim::DriveConfig{'D', DriveKind::CdRom, "CD", 0xABCD0123u, "DISC", false});
    config.shares.push_back(w95::sim::ShareConfig{"\\\\SRV\\DATA", dir.path() / "srv", "pw"});
    std::string error;
    ASSERT_TRUE(Machine::Create(dir.path(), config, false, &error)) << error;
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "C" / "WINDOWS" / "SYSTEM"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "C" / "WINDOWS" / "TEMP"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "A"));
    auto m = Machine::Open(dir.path(), &error);
    ASSERT_TRUE(m) << error;
    const auto* d = m->drive('d');
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->kind, DriveKind::CdRom);
    EXPECT_EQ(d->serial, 0xABCD0123u);
    EXPECT_FALSE(d->media_present);
    EXPECT_EQ(d->host, dir.path() / "CD");
    ASSERT_EQ(m->config().shares.size(), 1u);
    EXPECT_EQ(m->config().shares[0].password, "pw");
    // A second init refuses to overwrite, unless asked.
    EXPECT_FALSE(Machine::Create(dir.path(), Machine::DefaultConfig(), false, &error));
    EXPECT_NE(error.find("exists"), std::string::npos);
    EXPECT_TRUE(Machine::Create(dir.path(), Machine::DefaultConfig(), true, &error)) << error;
}

TEST(Machine, BrokenConfigurationsNameTheFileAndTheProblem) {
    struct Case {
        const char* json;
        const char* problem;
    } cases[] = {
        {"{", "not a valid machine configuration"},
        {"[]", "expected an object"},
        {R"({"computer_name": "X"})", "'drives' is missing"},
        {R"({"drives": [{"letter": "CC", "type": "fixed"}]})", "letter 'CC' is not a letter"},
        {R"({"drives": [{"letter": "C", "type": "tape"}]})", "drive C: unknown type 'tape'"},
        {R"({"drives": [{"letter": "C", "type": "fixed", "serial": "XYZ"}]})", "'serial' must be"},
        {R"({"drives": [{"letter": "C", "type": "fixed", "media_present": "yes"}]})",
         "'media_present' must be"},
        {R"({"drives": [{"letter": "C", "type": "fixed"}, {"letter": "c", "type": "fixed"}]})",
         "listed twice"},
        {R"({"drives": [{"letter": "C", "type": "fixed"}], "version_major": "four"})",
         "'version_major' must be"},
        {R"({"drives": [{"letter": "C", "type": "fixed"}], "shares": [{"unc": "SRV\\X", "host": "s"}]})",
         "is not \\\\SERVER\\SHARE"},
        {R"({"drives": [{"letter": "C", "type": "fixed"}], "windows_dir": "D:\\WINDOWS"})",
         "on a drive the machine does not have"},
        {R"({"drives": [{"letter": "C", "type": "fixed", "host": "missing"}]})", "does not exist"},
        {R"({"drives": [7]})", "drive 1: expected an object"},
    };
    for (const auto& c : cases) {
        bvtest::TempDir dir;
        std::filesystem::create_directories(dir.path() / "C");
        std::ofstream(dir.path() / "machine.json") << c.json;
        std::string error;
        EXPECT_FALSE(Machine::Open(dir.path(), &error)) << c.json;
        EXPECT_NE(error.find((dir.path() / "machine.json").string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.problem), std::string::npos) << c.json << "\n" << error;
    }
    bvtest::TempDir empty;
    std::string error;
    EXPECT_FALSE(Machine::Open(empty.path(), &error));
    EXPECT_NE(error.find("machine.json: no machine configuration here"), std::string::npos) << error;
    EXPECT_FALSE(Machine::Open(empty.path() / "nothing", &error));
    EXPECT_NE(error.find("no machine directory here"), std::string::npos) << error;
}

TEST(Machine, SerialsAndKindsAcceptTheirUsualSpellings) {
    bvtest::TempDir dir;
    std::filesystem::create_directories(dir.path() / "C");
    std::ofstream(dir.path() / "machine.json") << R"({"drives": [
        {"letter": "C", "type": "fixed", "serial": "2F4E-1D07"},
        {"letter": "D", "type": "CD-ROM", "serial": 305419896},
        {"letter": "R", "type": "RAM disk"},
        {"letter": "N", "type": "network", "write_protected": true}]})";
    std::string error;
    auto m = Machine::Open(dir.path(), &error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->drive('C')->serial, 0x2F4E1D07u);
    EXPECT_EQ(m->drive('D')->serial, 0x12345678u);
    EXPECT_EQ(m->drive('D')->kind, DriveKind::CdRom);
    EXPECT_EQ(m->drive('R')->kind, DriveKind::RamDisk);
    EXPECT_EQ(m->drive('N')->kind, DriveKind::Remote);
    EXPECT_TRUE(m->drive('N')->write_protected);
    // Saved and read again, nothing changes.
    ASSERT_TRUE(m->Save(&error)) << error;
    auto again = Machine::Open(dir.path(), &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->drive('C')->serial, 0x2F4E1D07u);
    EXPECT_TRUE(again->drive('N')->write_protected);
}
