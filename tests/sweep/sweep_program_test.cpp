// The sweep program as Windows starts it: its exit status and what it says.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/test_machine.h"
#include "w95/sim/machine.h"

namespace {

namespace fs = std::filesystem;

struct Result {
    int exit_code = -1;
    std::string out, err;
};

Result RunSweepProgram(const fs::path& machine, const std::string& args) {
    const fs::path sweep = fs::canonical("/proc/self/exe").parent_path().parent_path() / "bin" / "sweep";
    const fs::path err = machine.parent_path() / "stderr.txt";
    const std::string command =
        sweep.string() + " --machine " + machine.string() + " " + args + " 2>" + err.string();
    Result r;
    FILE* p = popen(command.c_str(), "r");
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p))
        r.out.append(buffer, n);
    const int status = pclose(p);
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(err, std::ios::binary);
    r.err.assign(std::istreambuf_iterator<char>(in), {});
    return r;
}

TEST(SweepProgram, ADatabaseThatCannotBeReadIsAFailure) {
    bvtest::TempDir dir;
    const fs::path machine = dir.path() / "machine";
    std::string error;
    ASSERT_TRUE(w95::sim::Machine::Create(machine, w95::sim::Machine::DefaultConfig(), false, &error))
        << error;
    fs::create_directories(machine / "C" / "BV95" / "LOCAL");
    Result missing = RunSweepProgram(machine, "");
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.err, "sweep: error 7: Database not found!\n");
    std::ofstream(machine / "C" / "BV95" / "LOCAL" / "BV.DB", std::ios::binary) << "damaged";
    Result damaged = RunSweepProgram(machine, "--verbose");
    EXPECT_EQ(damaged.exit_code, 1);
    EXPECT_EQ(damaged.err, "sweep: error 11: Database class has bad size!\n");
    EXPECT_NE(damaged.out.find("nothing deleted, NFILES.NFL left in place"), std::string::npos);
}

} // namespace
