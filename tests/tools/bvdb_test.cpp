// bvdb run as administrators run it: its output, its errors and its exit codes.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

#include "tests/support/test_machine.h"
#include "tests/w95/second_program.h"
#include "w95/sim/machine.h"
#include "w95/windows.h"

namespace {

namespace fs = std::filesystem;
const fs::path kFixtures = fs::path(BV_SOURCE_DIR) / "tests" / "database" / "fixtures";

struct Result {
    int exit_code = -1;
    std::string out, err;
};

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class Bvdb : public ::testing::Test {
protected:
    Result Run(const std::string& args) {
        const fs::path bvdb = fs::canonical("/proc/self/exe").parent_path().parent_path() / "bin" / "bvdb";
        const fs::path err = dir.path() / "stderr.txt";
        // No machine unless a test names one.
        std::string command = "BRIMVAULT_MACHINE=" + (dir.path() / "no-machine").string() + " " +
                              bvdb.string() + " " + args + " 2>" + err.string();
        Result r;
        FILE* p = popen(command.c_str(), "r");
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p))
            r.out.append(buffer, n);
        int status = pclose(p);
        r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.err = ReadAll(err);
        return r;
    }
    std::string Copy(const char* fixture) {
        fs::copy_file(kFixtures / fixture, dir.path() / fixture, fs::copy_options::overwrite_existing);
        return (dir.path() / fixture).string();
    }
    nlohmann::json Show(const std::string& file) {
        Result r = Run("show --json " + file);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return nlohmann::json::parse(r.out, nullptr, false);
    }
    bvtest::TempDir dir;
};

TEST_F(Bvdb, CheckReportsOkOrTheError) {
    struct Case {
        const std::string* contents; // null: no file
        int exit_code;
        const char* out;
        const char* err;
    };
    const std::string lab = ReadAll(kFixtures / "lab_enciphered.db"), damaged = "damaged";
    const Case cases[] = {
        {&lab, 0, "ok\n", ""},
        {nullptr, 1, "", "error 7: Database not found! (file not found)\n"},
        {&damaged, 1, "", "error 11: Database class has bad size!\n"},
    };
    for (const auto& c : cases) {
        const fs::path file = dir.path() / "BV.DB";
        fs::remove(file);
        if (c.contents) std::ofstream(file, std::ios::binary) << *c.contents;
        Result r = Run("check " + file.string());
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
    Result none = Run("check " + Copy("no_users_enciphered.db"));
    EXPECT_EQ(none.err, "error 5: Database has no profiles!\n");
}

TEST_F(Bvdb, ShowJsonInBothForms) {
    for (const char* fixture : {"lab_enciphered.db", "lab_plain.db"}) {
        SCOPED_TRACE(fixture);
        nlohmann::json j = Show(Copy(fixture));
        EXPECT_EQ(j["enciphered"], std::string(fixture) == "lab_enciphered.db");
        EXPECT_EQ(j["header"]["owner_name"], "\u00C9cole Brimvault"); // Windows ANSI shown as UTF-8
        EXPECT_EQ(j["header"]["password"], "Admin");
        EXPECT_EQ(j["header"]["current_group"], "Pupils");
        EXPECT_EQ(j["header"]["kind"], 1);
        EXPECT_EQ(j["header"]["user_count"], 3);
        ASSERT_EQ(j["groups"].size(), 3u);
        const auto& pupils = j["groups"][2];
        EXPECT_EQ(pupils["name"], "Pupils");
        EXPECT_EQ(pupils["password"], "secret");
        EXPECT_EQ(pupils["class"], 8);
        EXPECT_EQ(pupils["list_file"], "00000002.LFL");
        EXPECT_EQ(pupils["hint_present"], 1);
        EXPECT_EQ(pupils["hint"], "the usual");
        EXPECT_EQ(pupils["assigned_dir"], "C:\\USERS\\PUPILS");
        EXPECT_EQ(pupils["shell"]["save_on_floppy"], 1);
    }
    Result text = Run("show " + Copy("lab_plain.db"));
    EXPECT_EQ(text.exit_code, 0);
    EXPECT_NE(text.out.find("plain"), std::string::npos);
    EXPECT_NE(text.out.find("\u00C9cole Brimvault"), std::string::npos);
}

TEST_F(Bvdb, CreateAddGroupSetCurrent) {
    const std::string file = (dir.path() / "NEW.DB").string();
    ASSERT_EQ(Run("create " + file).exit_code, 0);
    nlohmann::json j = Show(file);
    EXPECT_EQ(j["enciphered"], true);
    EXPECT_EQ(j["header"]["kind"], 1);
    ASSERT_EQ(j["groups"].size(), 1u);
    EXPECT_EQ(j["groups"][0]["name"], "Startup");
    EXPECT_EQ(j["groups"][0]["class"], 1);
    EXPECT_EQ(j["groups"][0]["shell"]["disable_run"], 1);

    Result again = Run("create " + file);
    EXPECT_EQ(again.exit_code, 1);
    EXPECT_NE(again.err.find("already exists"), std::string::npos);

    ASSERT_EQ(Run("add-group " + file + " Pupils --password secret").exit_code, 0);
    ASSERT_EQ(Run("add-group " + file + " Staff --class 2").exit_code, 0);
    j = Show(file);
    ASSERT_EQ(j["groups"].size(), 3u);
    EXPECT_EQ(j["groups"][1]["name"], "Pupils");
    EXPECT_EQ(j["groups"][1]["class"], 8);
    EXPECT_EQ(j["groups"][1]["password"], "secret");
    EXPECT_EQ(j["groups"][0]["list_file"], "00000000.LFL");
    EXPECT_EQ(j["groups"][1]["list_file"], "00000001.LFL");
    EXPECT_EQ(j["groups"][2]["list_file"], "00000002.LFL");

    const std::string before = ReadAll(file);
    struct Refusal {
        const char* args;
        const char* err;
    };
    const Refusal refusals[] = {
        {" Pupils", "exists already"},
        {" PUPILS", "a group named \"Pupils\" exists already"},
        {" Another --class 2", "class 2 exists already"},
        {" Second --class 1", "class 1 exists already"},
        {" ABCDEFGHIJKLMNOPQ", "1 to 16 characters"},
        {" Odd --class 3", "error 16: Bad User Class!"},
        {" \"$(printf 'Kids\\300\\200Evil')\"", "is not valid UTF-8"},              // an overlong NUL
        {" \"$(printf 'Tab\\tName')\"", "holds a control character"},               // TAB
        {" \"$(printf 'Esc\\033[2J')\"", "\\x1B[2J\" holds a control character"},   // ESC, printed escaped
        {" Pupils2 --password \"$(printf 'a\\nb')\"", "holds a control character"}, // LF
    };
    for (const auto& r : refusals) {
        Result out = Run("add-group " + file + r.args);
        EXPECT_EQ(out.exit_code, 1) << r.args;
        EXPECT_NE(out.err.find(r.err), std::string::npos) << r.args << ": " << out.err;
    }
    Result nobody = Run("set-current " + file + " Nobody");
    EXPECT_EQ(nobody.exit_code, 1);
    EXPECT_EQ(nobody.err, "error 19: User not found!\n");
    EXPECT_EQ(ReadAll(file), before); // every refusal left the file untouched

    ASSERT_EQ(Run("set-current " + file + " pupils").exit_code, 0);
    EXPECT_EQ(Show(file)["header"]["current_group"], "pupils");
}

TEST_F(Bvdb, RebuildCurrentOnTheMachine) {
    std::string error;
    const fs::path machine = dir.path() / "machine";
    ASSERT_TRUE(w95::sim::Machine::Create(machine, w95::sim::Machine::DefaultConfig(), false, &error))
        << error;
    fs::create_directories(machine / "C" / "BV95" / "LOCAL");
    fs::copy_file(kFixtures / "lab_enciphered.db", machine / "C" / "BV95" / "LOCAL" / "BV.DB");
    Result r = Run("rebuild-current --machine " + machine.string() + " Staff");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    nlohmann::json j = Show((machine / "C" / "BV95" / "LOCAL" / "BVCURR.DB").string());
    EXPECT_EQ(j["header"]["kind"], 0);
    EXPECT_EQ(j["header"]["current_group"], "Staff");
    ASSERT_EQ(j["groups"].size(), 2u);
    EXPECT_EQ(j["groups"][0]["name"], "Staff");
    EXPECT_EQ(j["groups"][1]["name"], "Startup");

    Result none = Run("rebuild-current --machine " + machine.string() + " Nobody");
    EXPECT_EQ(none.exit_code, 1);
    EXPECT_EQ(none.err, "error 18: No Current User! Valid DB must have a current user!\n");
}

// A database error caused by a file call names the Windows error in words after the system's message.
TEST_F(Bvdb, FileErrorsSayWhy) {
    std::string error;
    const fs::path machine = dir.path() / "machine";
    ASSERT_TRUE(w95::sim::Machine::Create(machine, w95::sim::Machine::DefaultConfig(), false, &error))
        << error;
    fs::create_directories(machine / "C" / "BV95" / "LOCAL");
    fs::copy_file(kFixtures / "lab_enciphered.db", machine / "C" / "BV95" / "LOCAL" / "BV.DB");
    {
        bvtest::SecondProgram program(machine);
        ASSERT_TRUE(w95::SetFileAttributesA("C:\\BV95\\LOCAL\\BV.DB", w95::FILE_ATTRIBUTE_READONLY));
    }
    const std::string before = ReadAll(machine / "C" / "BV95" / "LOCAL" / "BV.DB");
    const std::string on = " --machine " + machine.string() + " ";
    Result read_only = Run("add-group" + on + "'C:\\BV95\\LOCAL\\BV.DB' Visitors");
    EXPECT_EQ(read_only.exit_code, 1);
    EXPECT_EQ(read_only.err, "error 7: Database not found! (access denied)\n");
    EXPECT_EQ(ReadAll(machine / "C" / "BV95" / "LOCAL" / "BV.DB"), before);
    Result no_folder = Run("check" + on + "'C:\\NOWHERE\\BV.DB'");
    EXPECT_EQ(no_folder.err, "error 7: Database not found! (folder not found)\n");
}

// write-list works on list files only, and refuses a section name that would select other sections.
TEST_F(Bvdb, ListCommandsRefuseWhatTheyMustNotTouch) {
    const fs::path input = dir.path() / "input.txt";
    std::ofstream(input, std::ios::binary) << "x\n";
    const std::string feed = " < " + input.string();

    const std::string db = Copy("lab_enciphered.db");
    const std::string db_before = ReadAll(db);
    Result on_db = Run("write-list " + db + " Sec" + feed);
    EXPECT_EQ(on_db.exit_code, 1);
    EXPECT_EQ(on_db.err,
              "bvdb: " + db + " is not a list file (it is a security database); it is unchanged\n");
    EXPECT_EQ(ReadAll(db), db_before);

    const fs::path binary = dir.path() / "DATA.BIN";
    std::ofstream(binary, std::ios::binary) << std::string("[Sec]\r\nA\0B\r\n", 11);
    Result on_binary = Run("write-list " + binary.string() + " Sec" + feed);
    EXPECT_EQ(on_binary.exit_code, 1);
    EXPECT_NE(on_binary.err.find("is not a list file (it holds NUL bytes)"), std::string::npos)
        << on_binary.err;
    EXPECT_EQ(ReadAll(binary), std::string("[Sec]\r\nA\0B\r\n", 11));

    const fs::path basic = dir.path() / "BASIC.LFL";
    const std::string lists = "[UnsweptExtensions]\r\n.INI\r\n[UnsweptDirectories]\r\nC:\\TEMP\r\n";
    std::ofstream(basic, std::ios::binary) << lists;
    const std::string selects =
        "bvdb: the section name \"Unswept\" would also select [UnsweptExtensions], [UnsweptDirectories] (a "
        "section is found by the start of its name); give the whole name\n";
    Result write_prefix = Run("write-list " + basic.string() + " Unswept" + feed);
    EXPECT_EQ(write_prefix.exit_code, 1);
    EXPECT_EQ(write_prefix.err, selects);
    Result list_prefix = Run("list " + basic.string() + " Unswept");
    EXPECT_EQ(list_prefix.exit_code, 1);
    EXPECT_EQ(list_prefix.out, "");
    EXPECT_EQ(list_prefix.err, selects);
    EXPECT_EQ(ReadAll(basic), lists);

    // The whole name, in any case, is no prefix of another.
    Result whole = Run("list " + basic.string() + " unsweptextensions");
    EXPECT_EQ(whole.exit_code, 0) << whole.err;
    EXPECT_EQ(whole.out, ".INI\n");
    ASSERT_EQ(Run("write-list " + basic.string() + " UnsweptExtensions" + feed).exit_code, 0);
    EXPECT_EQ(ReadAll(basic), "[UnsweptDirectories]\r\nC:\\TEMP\r\n[UnsweptExtensions]\r\nx\r\n");
}

TEST_F(Bvdb, HelpAndVersion) {
    Result help = Run("--help");
    EXPECT_EQ(help.exit_code, 0);
    for (const char* command : {"check", "show", "create", "add-group", "set-current", "rebuild-current"})
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
    EXPECT_NE(Run("--version").out.find("bvdb"), std::string::npos);
    EXPECT_NE(Run("frobnicate").exit_code, 0);
}

} // namespace
