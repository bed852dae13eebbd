// Test fixtures: a fresh machine directory in a temporary folder and an open session on it, with the
// test body running as the first thread of a simulated process.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "w95/sim/machine.h"
#include "w95/sim/session.h"

namespace bvtest {

// A folder that is removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A machine (A: floppy, C: fixed by default) and a session whose running thread is the test itself.
// A stalled wait fails the test with the report of what every thread waited for.
class TestMachine {
public:
    explicit TestMachine(w95::sim::MachineConfig config = w95::sim::Machine::DefaultConfig(),
                         std::string program = "C:\\WINDOWS\\TEST.EXE");
    ~TestMachine();

    const std::filesystem::path& dir() const { return dir_.path(); }
    w95::sim::Session& session() { return *session_; }
    w95::sim::Process* process() const { return process_; }
    w95::sim::Thread* thread() const { return thread_; }
    // The host folder of drive `letter`.
    std::filesystem::path drive(char letter) const;
    // Writes a host file below drive `letter` (folders created), bypassing the platform.
    void WriteHostFile(char letter, const std::string& relative, const std::string& bytes) const;
    std::string ReadHostFile(char letter, const std::string& relative) const;

private:
    TempDir dir_;
    std::unique_ptr<w95::sim::Session> session_;
    w95::sim::Process* process_ = nullptr;
    w95::sim::Thread* thread_ = nullptr;
};

} // namespace bvtest
