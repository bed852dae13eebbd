// Another program on the same machine directory: a second session, current while the object lives.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "w95/sim/session.h"

namespace bvtest {

class SecondProgram {
public:
    explicit SecondProgram(const std::filesystem::path& dir) {
        std::string error;
        auto machine = w95::sim::Machine::Open(dir, &error);
        if (!machine) throw std::runtime_error(error);
        session_ = std::make_unique<w95::sim::Session>(std::move(*machine));
        session_->AdoptHostThread(session_->CreateProcess("C:\\OTHER.EXE", "OTHER.EXE"));
    }
    w95::sim::Session& session() { return *session_; }

private:
    std::unique_ptr<w95::sim::Session> session_;
};

} // namespace bvtest
