#include "w95/sim/host.h"

#include <cstdio>
#include <exception>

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

int RunMain(const char* program, const std::function<int()>& body) {
    try {
        return body();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
    } catch (...) {
        std::fprintf(stderr, "%s: stopped by an unexpected error\n", program);
    }
    return 1;
}

} // namespace w95::sim
