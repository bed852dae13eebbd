// The host side of a program: opens the machine and starts the simulated process the program runs in.
// Used only by programs' main functions, tools and tests.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "w95/sim/session.h"

namespace w95::sim {

struct ProgramHost {
    std::unique_ptr<Session> session;
    Process* process = nullptr;
    Thread* thread = nullptr;
};

// Opens the machine named by --machine (else $BRIMVAULT_MACHINE, else ./machine) and makes the host
// thread the first thread of a new process running `module_file_name`. On failure returns nullopt with
// a message naming the file and the problem.
std::optional<ProgramHost> StartProgram(const std::string& machine_option, std::string module_file_name,
                                        std::string command_line, std::string* error);

// Runs the body of a program's main: an exception that escapes it (a host file system error, a text that
// is not UTF-8 ...) becomes "PROGRAM: WHAT" on stderr and exit status 1, never an abort.
int RunMain(const char* program, const std::function<int()>& body);

} // namespace w95::sim
