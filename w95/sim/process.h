// A simulated process. Simulation-only.
#pragma once

#include <string>

#include "w95/sim/extension_store.h"
#include "w95/types.h"

namespace w95::sim {

class Session;

class Process {
public:
    DWORD id() const { return id_; }
    const std::string& module_file_name() const { return module_file_name_; }
    const std::string& command_line() const { return command_line_; }
    bool alive() const { return alive_; }
    DWORD exit_code() const { return exit_code_; }
    ExtensionStore& state() { return state_; }
    // Per-process state of type T (ProcessLocal<T>).
    template <class T> T& Get() { return state_.Get<T>(); }

    void set_exit_code(DWORD code) { exit_code_ = code; }
    void mark_ended() { alive_ = false; }

private:
    friend class Session;
    DWORD id_ = 0;
    std::string module_file_name_;
    std::string command_line_;
    bool alive_ = true;
    DWORD exit_code_ = 0;
    ExtensionStore state_;
};

} // namespace w95::sim
