#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace bvtest {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/bvtest.XXXXXX";
    if (!mkdtemp(templ.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = templ;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Undo read-only bits a test may have left so that removal succeeds.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

TestMachine::TestMachine(w95::sim::MachineConfig config, std::string program) {
    std::string error;
    auto machine = w95::sim::Machine::Create(dir_.path(), std::move(config), false, &error);
    if (!machine) throw std::runtime_error("test machine: " + error);
    session_ = std::make_unique<w95::sim::Session>(std::move(*machine));
    session_->on_stall = [](const std::string& report) { ADD_FAILURE() << "session stalled: " << report; };
    process_ = session_->CreateProcess(program, program);
    thread_ = session_->AdoptHostThread(process_);
}

TestMachine::~TestMachine() {
    session_.reset();
}

std::filesystem::path TestMachine::drive(char letter) const {
    const auto* d = session_->machine().drive(letter);
    if (!d) throw std::runtime_error(std::string("test machine has no drive ") + letter);
    return d->host;
}

void TestMachine::WriteHostFile(char letter, const std::string& relative, const std::string& bytes) const {
    auto p = drive(letter) / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TestMachine::ReadHostFile(char letter, const std::string& relative) const {
    std::ifstream in(drive(letter) / relative, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace bvtest
