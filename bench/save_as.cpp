// Opening a Save As dialog on a folder of 20 files and closing it with Escape, next to its baseline:
// creating and destroying a plain window with as many children (12) as the dialog has controls.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "w95/sim/input.h"
#include "w95/sim/machine.h"
#include "w95/sim/session.h"
#include "w95/windows.h"

namespace {

struct BenchMachine {
    BenchMachine() {
        std::string templ = "/tmp/bvbench.XXXXXX";
        dir = mkdtemp(templ.data());
        std::string error;
        auto machine = w95::sim::Machine::Create(dir, w95::sim::Machine::DefaultConfig(), false, &error);
        session = std::make_unique<w95::sim::Session>(std::move(*machine));
        session->AdoptHostThread(session->CreateProcess("C:\\BENCH.EXE", "C:\\BENCH.EXE"));
        w95::CreateDirectoryA("C:\\DOCS", nullptr);
        for (int i = 0; i < 20; ++i) {
            std::string name = "C:\\DOCS\\FILE" + std::to_string(i) + ".TXT";
            w95::HANDLE h = w95::CreateFileA(name.c_str(), w95::GENERIC_WRITE, 0, nullptr, w95::CREATE_ALWAYS,
                                             w95::FILE_ATTRIBUTE_NORMAL, nullptr);
            w95::CloseHandle(h);
        }
    }
    ~BenchMachine() {
        session.reset();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    std::unique_ptr<w95::sim::Session> session;
};

void BM_SaveAsOpenAndCancel(benchmark::State& state) {
    BenchMachine m;
    char file[w95::MAX_PATH] = "";
    w95::OPENFILENAMEA ofn{};
    ofn.lStructSize = 76;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrFilter = "Text Documents (*.txt)\0*.txt\0All Files (*.*)\0*.*\0";
    ofn.lpstrInitialDir = "C:\\DOCS";
    ofn.Flags = w95::OFN_OVERWRITEPROMPT | w95::OFN_EXPLORER;
    auto& in = w95::sim::Input(*m.session);
    for (auto _ : state) {
        in.Key(w95::VK_ESCAPE);
        if (w95::GetSaveFileNameA(&ofn)) state.SkipWithError("the dialog did not cancel");
        in.Clear();
    }
}
BENCHMARK(BM_SaveAsOpenAndCancel);

void BM_Baseline_WindowWith12Children(benchmark::State& state) {
    BenchMachine m;
    for (auto _ : state) {
        w95::HWND top = w95::CreateWindowExA(0, "Static", "Save As", w95::WS_POPUP | w95::WS_CAPTION, 0, 0,
                                             400, 300, nullptr, nullptr, nullptr, nullptr);
        for (int i = 0; i < 12; ++i)
            w95::CreateWindowExA(0, "Static", "", w95::WS_CHILD | w95::WS_VISIBLE, 0, i * 10, 50, 10, top,
                                 reinterpret_cast<w95::HMENU>(static_cast<w95::UINT_PTR>(i + 1)), nullptr,
                                 nullptr);
        w95::DestroyWindow(top);
    }
}
BENCHMARK(BM_Baseline_WindowWith12Children);

} // namespace

BENCHMARK_MAIN();
