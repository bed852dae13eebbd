#include <cstdio>
#include <cstdlib>

#include "database/db_error.h"
#include "tools/bvdb/bvdb.h"
#include "w95/sim/machine.h"

namespace bvdb {

namespace {

bool IsWindowsPath(const std::string& file) {
    return (file.size() >= 3 && std::isalpha(static_cast<unsigned char>(file[0])) && file[1] == ':' &&
            (file[2] == '\\' || file[2] == '/')) ||
           file.rfind("\\\\", 0) == 0;
}

std::unique_ptr<w95::sim::Session> StartSession(w95::sim::Machine machine) {
    auto session = std::make_unique<w95::sim::Session>(std::move(machine));
    w95::sim::Process* process = session->CreateProcess("C:\\BV95\\BVDB.EXE", "BVDB.EXE");
    session->AdoptHostThread(process);
    return session;
}

} // namespace

Program::~Program() {
    session_.reset();
    if (!scratch_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(scratch_, ec);
    }
}

std::unique_ptr<Program> Program::Open(const Options& options, std::string* error) {
    auto machine = w95::sim::Machine::Open(w95::sim::Machine::ResolveDirectory(options.machine), error);
    if (!machine) return nullptr;
    auto program = std::unique_ptr<Program>(new Program);
    program->session_ = StartSession(std::move(*machine));
    return program;
}

std::unique_ptr<Program> Program::OpenFor(const Options& options, const std::string& file,
                                          std::string* windows_path, std::string* error) {
    if (IsWindowsPath(file)) {
        *windows_path = file;
        return Open(options, error);
    }
    auto program = std::unique_ptr<Program>(new Program);
    std::string ignored;
    auto machine = w95::sim::Machine::Open(w95::sim::Machine::ResolveDirectory(options.machine), &ignored);
    if (!machine) {
        std::string templ = (std::filesystem::temp_directory_path() / "bvdb.XXXXXX").string();
        if (!mkdtemp(templ.data())) {
            *error = "cannot create a scratch machine in " + std::filesystem::temp_directory_path().string();
            return nullptr;
        }
        program->scratch_ = templ;
        machine =
            w95::sim::Machine::Create(program->scratch_, w95::sim::Machine::DefaultConfig(), false, error);
        if (!machine) return nullptr;
    }
    // The first free letter from Z down stands for the file's folder.
    std::error_code ec;
    std::filesystem::path host = std::filesystem::absolute(file, ec);
    char letter = 'Z';
    while (letter > 'D' && machine->drive(letter))
        --letter;
    if (machine->drive(letter)) {
        *error = "no free drive letter for " + host.parent_path().string();
        return nullptr;
    }
    w95::sim::DriveConfig drive;
    drive.letter = letter;
    drive.kind = w95::sim::DriveKind::Fixed;
    drive.host = host.parent_path();
    machine->config().drives.push_back(drive);
    *windows_path = std::string(1, letter) + ":\\" + host.filename().string();
    program->session_ = StartSession(std::move(*machine));
    return program;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "bvdb: %s\n", message.c_str());
    return 1;
}

int FailDb(int code) {
    std::fprintf(stderr, "error %d: %s\n", code, bv::DbErrorMessage(code));
    return 1;
}

} // namespace bvdb
