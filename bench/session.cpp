// A Windows session from boot to shutdown with one program: boot (RunServices, the shell), the editor
// started, typed into and closed, then the end of the session. CPU time per session. Baseline: opening
// the machine and a session with nothing in it, so the figure reads as the cost of booting, running and
// ending programs over the bare session.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "outside/apps/apps.h"
#include "w95/sim/boot.h"
#include "w95/sim/input.h"
#include "w95/sim/machine.h"
#include "w95/sim/session.h"
#include "w95/windows.h"

namespace {

namespace fs = std::filesystem;

class BenchMachine {
public:
    BenchMachine() {
        std::string templ = (fs::temp_directory_path() / "bvbench.XXXXXX").string();
        if (!mkdtemp(templ.data())) std::abort();
        dir_ = templ;
        std::string error;
        auto machine = w95::sim::Machine::Create(dir_, w95::sim::Machine::DefaultConfig(), false, &error);
        if (!machine) std::abort();
        w95::sim::Session session(*machine);
        session.AdoptHostThread(session.CreateProcess("C:\\WINDOWS\\SETUP.EXE", "SETUP.EXE"));
        if (!outside::apps::InstallApps(&error)) std::abort();
    }
    ~BenchMachine() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const fs::path& dir() const { return dir_; }

private:
    fs::path dir_;
};

std::unique_ptr<w95::sim::Session> OpenSession(const fs::path& dir) {
    std::string error;
    auto machine = w95::sim::Machine::Open(dir, &error);
    if (!machine) std::abort();
    auto s = std::make_unique<w95::sim::Session>(std::move(*machine));
    outside::apps::RegisterApps(*s);
    s->AdoptHostThread(s->CreateProcess("C:\\WINDOWS\\SYSTEM\\MSGSRV32.EXE", "MSGSRV32.EXE"));
    return s;
}

void BM_BareSession(benchmark::State& state) {
    BenchMachine m;
    for (auto _ : state) {
        auto s = OpenSession(m.dir());
        benchmark::DoNotOptimize(s.get());
    }
}
BENCHMARK(BM_BareSession)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_BootEditorShutdown(benchmark::State& state) {
    BenchMachine m;
    for (auto _ : state) {
        auto s = OpenSession(m.dir());
        w95::sim::Boot(*s);
        w95::UINT r = w95::WinExec("NOTEPAD.EXE", w95::SW_SHOWNORMAL);
        if (r <= 31) std::abort();
        w95::sim::Input(*s).Type("Homework");
        w95::sim::Input(*s).AnswerBox("", w95::IDNO);
        s->RunUntilIdle();
        if (!w95::sim::Shutdown(*s)) std::abort();
    }
}
BENCHMARK(BM_BootEditorShutdown)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

} // namespace

BENCHMARK_MAIN();
