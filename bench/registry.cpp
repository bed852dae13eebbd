// Registry reads against a bare in-memory map look-up: a DWORD query on an open key (served from the
// session's cache), the same after another program's write (read from the hive), and open + query + close.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include "w95/sim/session.h"
#include "w95/windows.h"

using namespace w95;

namespace {

constexpr const char* kKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
constexpr const char* kValue = "NoDrives";

// A machine in a temporary folder with a session whose running thread is the benchmark's.
class BenchMachine {
public:
    BenchMachine() {
        std::string templ = "/tmp/bvbench.XXXXXX";
        if (!mkdtemp(templ.data())) std::abort();
        dir_ = templ;
        std::string error;
        auto machine = sim::Machine::Create(dir_, sim::Machine::DefaultConfig(), false, &error);
        if (!machine) std::abort();
        session_ = std::make_unique<sim::Session>(std::move(*machine));
        session_->AdoptHostThread(session_->CreateProcess("C:\\BENCH.EXE", "BENCH.EXE"));
        HKEY k;
        RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
        for (int i = 0; i < 20; ++i) {
            DWORD v = static_cast<DWORD>(i);
            RegSetValueExA(k, ("Policy" + std::to_string(i)).c_str(), 0, REG_DWORD,
                           reinterpret_cast<BYTE*>(&v), 4);
        }
        DWORD v = 0x03FFFFFF;
        RegSetValueExA(k, kValue, 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4);
        RegCloseKey(k);
    }
    ~BenchMachine() {
        session_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // The hive's change counter, as another program's write bumps it.
    std::uint64_t* MapCounter() {
        int fd = ::open((session_->machine().registry_file().string() + ".gen").c_str(), O_RDWR);
        void* p = mmap(nullptr, 8, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        return p == MAP_FAILED ? nullptr : static_cast<std::uint64_t*>(p);
    }

private:
    std::filesystem::path dir_;
    std::unique_ptr<sim::Session> session_;
};

void BM_MapLookup(benchmark::State& state) {
    std::unordered_map<std::string, DWORD> values;
    for (int i = 0; i < 20; ++i)
        values["Policy" + std::to_string(i)] = static_cast<DWORD>(i);
    values[kValue] = 0x03FFFFFF;
    std::string name = kValue;
    for (auto _ : state) {
        auto it = values.find(name);
        DWORD v = it->second;
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_MapLookup);

void BM_RegQueryValueDword(benchmark::State& state) {
    BenchMachine m;
    HKEY k;
    RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &k);
    for (auto _ : state) {
        DWORD v = 0, size = sizeof v, type = 0;
        LONG r = RegQueryValueExA(k, kValue, nullptr, &type, reinterpret_cast<BYTE*>(&v), &size);
        if (r != ERROR_SUCCESS || v != 0x03FFFFFF) state.SkipWithError("query failed");
        benchmark::DoNotOptimize(v);
    }
    RegCloseKey(k);
}
BENCHMARK(BM_RegQueryValueDword);

void BM_RegQueryValueDwordAfterOtherWrite(benchmark::State& state) {
    BenchMachine m;
    HKEY k;
    RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &k);
    std::uint64_t* counter = m.MapCounter();
    if (!counter) state.SkipWithError("no change counter");
    for (auto _ : state) {
        if (counter) std::atomic_ref<std::uint64_t>(*counter).fetch_add(1);
        DWORD v = 0, size = sizeof v, type = 0;
        LONG r = RegQueryValueExA(k, kValue, nullptr, &type, reinterpret_cast<BYTE*>(&v), &size);
        if (r != ERROR_SUCCESS || v != 0x03FFFFFF) state.SkipWithError("query failed");
        benchmark::DoNotOptimize(v);
    }
    if (counter) munmap(counter, 8);
    RegCloseKey(k);
}
BENCHMARK(BM_RegQueryValueDwordAfterOtherWrite);

void BM_RegOpenQueryClose(benchmark::State& state) {
    BenchMachine m;
    for (auto _ : state) {
        HKEY k;
        DWORD v = 0, size = sizeof v, type = 0;
        LONG r = RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &k);
        if (r == ERROR_SUCCESS) {
            r = RegQueryValueExA(k, kValue, nullptr, &type, reinterpret_cast<BYTE*>(&v), &size);
            RegCloseKey(k);
        }
        if (r != ERROR_SUCCESS || v != 0x03FFFFFF) state.SkipWithError("query failed");
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_RegOpenQueryClose);

} // namespace

BENCHMARK_MAIN();
