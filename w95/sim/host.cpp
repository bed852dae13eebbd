#include "w95/sim/host.h"

namespace w95::sim {

std::optional<ProgramHost> StartProgram(const std::string& machine_option, std::string module_file_name,
                                        std::string command_line, std::string* error) {
    auto machine = Machine::Open(Machine::ResolveDirectory(machine_option), error);
    if (!machine) return std::nullopt;
    ProgramHost host;
    host.session = std::make_unique<Session>(std::move(*machine));
    host.process = host.session->CreateProcess(std::move(module_file_name), std::move(command_line));
    host.thread = host.session->AdoptHostThread(host.process);
    return host;
}

} // namespace w95::sim
