// The demonstration: a day on a classroom machine and the clean sweep at the next start-up.
#pragma once

#include <filesystem>

namespace bvsim {

// Runs the demonstration on the machine in `dir` (created, with Brimvault installed, when missing).
// Returns the program's exit status.
int RunDemo(const std::filesystem::path& dir);

} // namespace bvsim
