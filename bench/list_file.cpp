// Reading one section of a 2,000-entry list file through the list-file reader and the platform's file calls,
// next to its baseline: a plain std::getline over the same host file collecting the same section.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "database/list_file.h"
#include "w95/sim/machine.h"
#include "w95/sim/session.h"

namespace {

constexpr int kEntries = 2000;

// A machine in a temporary folder holding C:\BV95\LOCAL\BIG.LFL, with a session whose running thread is this
// benchmark.
struct BenchListFile {
    BenchListFile() {
        std::string templ = "/tmp/bvbench.XXXXXX";
        dir = mkdtemp(templ.data());
        std::string error;
        auto machine = w95::sim::Machine::Create(dir, w95::sim::Machine::DefaultConfig(), false, &error);
        host_file = dir / "C" / "BV95" / "LOCAL" / "BIG.LFL";
        std::filesystem::create_directories(host_file.parent_path());
        std::ofstream out(host_file, std::ios::binary);
        out << "[AllowedCtlPanels]\r\nMouse\r\nDate/Time\r\n[AllowedPrograms]\r\n";
        for (int i = 0; i < kEntries; ++i)
            out << "C:\\PROGRAM FILES\\APPLICATION " << i << "\\PROGRAM" << i << ".EXE\r\n";
        out << "[RestrictedCommands]\r\nFORMAT\r\nFDISK\r\n";
        out.close();
        session = std::make_unique<w95::sim::Session>(std::move(*machine));
        session->AdoptHostThread(session->CreateProcess("C:\\BENCH.EXE", "C:\\BENCH.EXE"));
    }
    ~BenchListFile() {
        session.reset();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    std::filesystem::path host_file;
    std::unique_ptr<w95::sim::Session> session;
};

void BM_ReadListSection2000(benchmark::State& state) {
    BenchListFile f;
    bv::OwnedStringList list;
    for (auto _ : state) {
        if (bv::ReadListSection(list, "C:\\BV95\\LOCAL\\BIG.LFL", "AllowedPrograms") != 1 ||
            list.count() != kEntries)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(list.list().first);
    }
}
BENCHMARK(BM_ReadListSection2000);

// Baseline: the same file and section with std::getline into a vector of strings.
void BM_GetlineSection2000(benchmark::State& state) {
    BenchListFile f;
    for (auto _ : state) {
        std::ifstream in(f.host_file, std::ios::binary);
        std::vector<std::string> entries;
        std::string line;
        bool inside = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;
            if (line.front() == '[') {
                if (inside) break;
                inside = line.rfind("[AllowedPrograms", 0) == 0;
                continue;
            }
            if (inside) entries.push_back(line);
        }
        if (entries.size() != kEntries) state.SkipWithError("getline failed");
        benchmark::DoNotOptimize(entries.data());
    }
}
BENCHMARK(BM_GetlineSection2000);

// The reader alone, over the same bytes in memory.
void BM_ReadListSectionFromMemory2000(benchmark::State& state) {
    BenchListFile f;
    std::ifstream in(f.host_file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bv::OwnedStringList list;
    for (auto _ : state) {
        bv::MemoryByteSource source(bytes);
        bv::ReadListSection(list.pool(), list.list(), source, "AllowedPrograms");
        if (list.count() != kEntries) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(list.list().first);
    }
}
BENCHMARK(BM_ReadListSectionFromMemory2000);

} // namespace

BENCHMARK_MAIN();
