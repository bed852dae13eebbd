// armature: a small installer. Loads ARMATURE.DLL on the machine, calls one export with a call block of
// 32 variables (name slots of 64 bytes, value slots of 261) and prints what the export gave:
//
//   result: N
//   NAME=VALUE        (each variable, in slot order)
//   message: TEXT     (each message box the export showed; every box is answered OK)
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "setup/armature.h"
#include "setup/host_module.h"
#include "w95/sim/host.h"
#include "w95/sim/input.h"
#include "w95/windows.h"

namespace {

constexpr w95::DWORD kCapacity = 32;
constexpr w95::DWORD kNameWidth = 64;
constexpr w95::DWORD kValueWidth = 261;

} // namespace

static int Run(int argc, char** argv) {
    CLI::App app{"armature: call one export of the installation utility ARMATURE.DLL the way an installer "
                 "does, and print its result, the installer variables and the message boxes it showed"};
    std::string machine;
    std::string export_name;
    std::optional<std::string> parameter;
    app.add_option("--machine", machine, "machine directory (default: $BRIMVAULT_MACHINE, else ./machine)");
    app.add_option("EXPORT", export_name, "the export to call (GetCPU, BadUserDir, StampDBWithUserInfo, ...)")
        ->required();
    app.add_option("PARAMETER", parameter,
                   "the call's parameter text; several values as \"a\",\"b\" (no parameter: none is passed)");
    app.set_version_flag("--version", "armature (Brimvault) 0.1.0");
    CLI11_PARSE(app, argc, argv);

    std::string error;
    auto host = w95::sim::StartProgram(machine, "C:\\WINDOWS\\TEMP\\INSTALL.EXE", "INSTALL.EXE", &error);
    if (!host) {
        std::cerr << "armature: " << error << "\n";
        return 1;
    }
    w95::sim::Session& session = *host->session;
    bv::RegisterArmatureModule(session);
    w95::sim::Input(session).SetDefaultBoxAnswer(w95::IDOK);

    w95::HMODULE library = w95::LoadLibraryA(bv::kArmatureFileName);
    if (library == nullptr) {
        std::cerr << "armature: cannot load " << bv::kArmatureFileName << " (error " << w95::GetLastError()
                  << ")\n";
        return 1;
    }
    auto proc = bv::AsArmatureProc(w95::GetProcAddress(library, export_name.c_str()));
    if (proc == nullptr) {
        std::cerr << "armature: " << bv::kArmatureFileName << " has no export named '" << export_name
                  << "'\n";
        w95::FreeLibrary(library);
        return 1;
    }

    std::vector<char> names(kCapacity * kNameWidth), values(kCapacity * kValueWidth);
    bv::InstallerCallBlock block;
    block.capacity = kCapacity;
    block.name_width = kNameWidth;
    block.value_width = kValueWidth;
    block.names = names.data();
    block.values = values.data();
    block.parameter = parameter ? parameter->c_str() : nullptr;

    w95::LONG result = proc(&block);
    std::printf("result: %ld\n", static_cast<long>(result));
    for (std::size_t i = 0; i < block.count && i < kCapacity; ++i) {
        std::string name(bv::SlotText(names.data(), kNameWidth, i));
        std::string value(bv::SlotText(values.data(), kValueWidth, i));
        std::printf("%s=%s\n", name.c_str(), value.c_str());
    }
    for (const auto& box : w95::sim::Input(session).boxes())
        std::printf("message: %s\n", box.text.c_str());
    w95::FreeLibrary(library);
    return 0;
}

int main(int argc, char** argv) {
    return w95::sim::RunMain("armature", [&] { return Run(argc, argv); });
}
