// bvsim run as a user runs it: --scratch leaves the machine as it was, byte for byte; without it the
// scenario's files and registry writes stay; the JSON transcript.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <sys/xattr.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/test_machine.h"

namespace {

namespace fs = std::filesystem;

struct Result {
    int exit_code = -1;
    std::string out;
};

// Runs bvsim with `args`; its standard output, and its error output too unless `Stderr::Apart` (then the
// error output is dropped: a sanitizer build writes notes of its own there).
enum class Stderr { Merged, Apart };
Result Bvsim(const std::string& args, Stderr stderr_output = Stderr::Merged) {
    const fs::path bvsim = fs::canonical("/proc/self/exe").parent_path().parent_path() / "bin" / "bvsim";
    Result r;
    const char* redirect = stderr_output == Stderr::Merged ? " 2>&1" : " 2>/dev/null";
    FILE* p = popen((bvsim.string() + " " + args + redirect).c_str(), "r");
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p))
        r.out.append(buffer, n);
    int status = pclose(p);
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Every file's bytes and extended attributes, and every folder, by relative path.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (auto& e : fs::recursive_directory_iterator(dir)) {
        std::string rel = fs::relative(e.path(), dir).generic_string();
        std::string value = e.is_directory() ? "<dir>" : "";
        if (e.is_regular_file()) {
            std::ifstream in(e.path(), std::ios::binary);
            value.assign(std::istreambuf_iterator<char>(in), {});
        }
        char names[4096];
        ssize_t n = llistxattr(e.path().c_str(), names, sizeof names);
        for (ssize_t i = 0; i < n; i += static_cast<ssize_t>(std::strlen(names + i)) + 1) {
            char v[512];
            ssize_t len = lgetxattr(e.path().c_str(), names + i, v, sizeof v);
            value += std::string("|") + (names + i) + "=" +
                     std::string(v, len > 0 ? static_cast<std::size_t>(len) : 0);
        }
        out[rel] = value;
    }
    return out;
}

TEST(BvsimRun, ScratchLeavesTheMachineUntouched) {
    bvtest::TempDir tmp;
    fs::path machine = tmp.path() / "machine";
    ASSERT_EQ(Bvsim("machine init " + machine.string()).exit_code, 0);
    fs::path script = tmp.path() / "day.bvs";
    std::ofstream(script) << "boot\n"
                             "file \"C:\\My Documents\\note.txt\" \"left behind\"\n"
                             "program A:\\GAME.EXE game\n"
                             "run A:\\GAME.EXE\n"
                             "expect \"window.created \"\"Game\"\"\"\n"
                             "shutdown\n";
    auto before = Snapshot(machine);
    auto r = Bvsim("run --scratch --machine " + machine.string() + " " + script.string());
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("file.create C:\\My Documents\\note.txt"), std::string::npos) << r.out;
    EXPECT_EQ(Snapshot(machine), before);

    // Without --scratch the day's files stay.
    r = Bvsim("run --machine " + machine.string() + " " + script.string());
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(Snapshot(machine), before);
    std::ifstream note(machine / "C" / "My Documents" / "note.txt");
    std::string text((std::istreambuf_iterator<char>(note)), {});
    EXPECT_EQ(text, "left behind");
}

TEST(BvsimRun, JsonTranscriptAndMissingMachine) {
    bvtest::TempDir tmp;
    fs::path machine = tmp.path() / "machine";
    ASSERT_EQ(Bvsim("machine init " + machine.string()).exit_code, 0);
    fs::path script = tmp.path() / "s.bvs";
    std::ofstream(script) << "boot\nrun NOTEPAD.EXE\n";
    auto r = Bvsim("run --json --machine " + machine.string() + " " + script.string(), Stderr::Apart);
    ASSERT_EQ(r.exit_code, 0) << r.out;
    std::istringstream lines(r.out);
    std::string line;
    bool saw_window = false;
    while (std::getline(lines, line)) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        ASSERT_TRUE(j.is_object()) << line;
        ASSERT_TRUE(j.contains("time") && j.contains("event") && j.contains("text")) << line;
        if (j["text"] == "window.created \"Untitled - Notepad\" (Notepad)") saw_window = true;
    }
    EXPECT_TRUE(saw_window) << r.out;

    r = Bvsim("run --machine " + (tmp.path() / "nowhere").string() + " " + script.string());
    EXPECT_EQ(r.exit_code, 1);
    r = Bvsim("run --machine " + machine.string() + " " + (tmp.path() / "none.bvs").string());
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.out.find("cannot read"), std::string::npos);
}

} // namespace
