// Reading and writing a 40-group database next to a raw read of the same bytes; the cipher next to a plain
// byte-wise table substitution over the same buffer.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "database/database.h"
#include "w95/sim/machine.h"
#include "w95/sim/session.h"
#include "w95/windows.h"

namespace {

// A machine in a temporary folder with a session whose running thread is this benchmark.
struct BenchMachine {
    BenchMachine() {
        std::string templ = "/tmp/bvbench.XXXXXX";
        dir = mkdtemp(templ.data());
        std::string error;
        auto machine = w95::sim::Machine::Create(dir, w95::sim::Machine::DefaultConfig(), false, &error);
        session = std::make_unique<w95::sim::Session>(std::move(*machine));
        session->AdoptHostThread(session->CreateProcess("C:\\BENCH.EXE", "C:\\BENCH.EXE"));
        w95::CreateDirectoryA("C:\\BV95", nullptr);
        w95::CreateDirectoryA("C:\\BV95\\LOCAL", nullptr);
    }
    ~BenchMachine() {
        session.reset();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    std::unique_ptr<w95::sim::Session> session;
};

void MakeForty(bv::SecurityDatabase& db) {
    bv::InitDatabase(db, bv::DatabaseLocal);
    bv::AddUser(db, "Startup", bv::UserClassStartup);
    for (int i = 1; i < 40; ++i)
        bv::AddUser(db, ("Group" + std::to_string(i)).c_str(), bv::UserClassOrdinary)->set_password("pw");
}

void BM_ReadDatabase40(benchmark::State& state) {
    BenchMachine m;
    bv::SecurityDatabase db;
    MakeForty(db);
    if (bv::WriteDatabase(db) != bv::DbOk) state.SkipWithError("write failed");
    for (auto _ : state) {
        bv::SecurityDatabase back;
        std::memcpy(back.path, db.path, sizeof db.path);
        benchmark::DoNotOptimize(bv::ReadDatabase(back));
    }
}
BENCHMARK(BM_ReadDatabase40);

void BM_WriteDatabase40(benchmark::State& state) {
    BenchMachine m;
    bv::SecurityDatabase db;
    MakeForty(db);
    for (auto _ : state)
        benchmark::DoNotOptimize(bv::WriteDatabase(db));
}
BENCHMARK(BM_WriteDatabase40);

// Baseline: the same file's bytes read raw through the same file calls.
void BM_RawRead40(benchmark::State& state) {
    BenchMachine m;
    bv::SecurityDatabase db;
    MakeForty(db);
    if (bv::WriteDatabase(db) != bv::DbOk) {
        state.SkipWithError("the database could not be written");
        return;
    }
    std::vector<std::uint8_t> buffer(8 + 760 + 40 * 470);
    for (auto _ : state) {
        w95::HANDLE h = w95::CreateFileA(db.path, w95::GENERIC_READ, w95::FILE_SHARE_READ, nullptr,
                                         w95::OPEN_EXISTING, w95::FILE_ATTRIBUTE_NORMAL, nullptr);
        w95::DWORD got = 0;
        w95::ReadFile(h, buffer.data(), static_cast<w95::DWORD>(buffer.size()), &got, nullptr);
        w95::CloseHandle(h);
        benchmark::DoNotOptimize(got);
    }
}
BENCHMARK(BM_RawRead40);

constexpr std::size_t kCipherBytes = 1 << 16;

void BM_Encipher(benchmark::State& state) {
    bv::CipherTable table;
    bv::BuildCipherTable(table, 4242);
    std::vector<std::uint8_t> buffer(kCipherBytes, 0x5A);
    for (auto _ : state) {
        bv::EncipherRecord(table, buffer.data(), buffer.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kCipherBytes));
}
BENCHMARK(BM_Encipher);

void BM_Decipher(benchmark::State& state) {
    bv::CipherTable table;
    bv::BuildCipherTable(table, 4242);
    std::vector<std::uint8_t> buffer(kCipherBytes, 0x5A);
    for (auto _ : state) {
        bv::DecipherRecord(table, buffer.data(), buffer.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kCipherBytes));
}
BENCHMARK(BM_Decipher);

// Baseline: a plain byte-wise table substitution over the same buffer.
void BM_TableSubstitution(benchmark::State& state) {
    bv::CipherTable table;
    bv::BuildCipherTable(table, 4242);
    std::vector<std::uint8_t> buffer(kCipherBytes, 0x5A);
    for (auto _ : state) {
        for (auto& b : buffer)
            b = table.forward[b];
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kCipherBytes));
}
BENCHMARK(BM_TableSubstitution);

// Baseline with the decipher's serial dependence: each byte's result feeds the next byte's table index
// through a table load, as the cipher's running state does; what the cipher costs beyond this is overhead.
void BM_SerialTableChain(benchmark::State& state) {
    bv::CipherTable table;
    bv::BuildCipherTable(table, 4242);
    std::vector<std::uint8_t> buffer(kCipherBytes, 0x5A);
    for (auto _ : state) {
        std::uint8_t a = table.key[0];
        for (auto& b : buffer) {
            const auto p = static_cast<std::uint8_t>(table.inverse[b] - a);
            b = p;
            a = static_cast<std::uint8_t>(a + table.key[p]);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kCipherBytes));
}
BENCHMARK(BM_SerialTableChain);

void BM_BuildCipherTable(benchmark::State& state) {
    bv::CipherTable table;
    std::uint32_t seed = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(bv::BuildCipherTable(table, ++seed));
}
BENCHMARK(BM_BuildCipherTable);

} // namespace

BENCHMARK_MAIN();
