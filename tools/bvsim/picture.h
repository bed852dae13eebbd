// bvsim picture: a picture of a machine's screen.
#pragma once

#include <filesystem>

namespace bvsim {

// Opens the machine, shows the desktop (with `showcase`, a window of every standard control over it) and
// writes the screen as a PNG. Returns the exit status.
int TakePicture(const std::filesystem::path& machine_dir, const std::filesystem::path& file, bool showcase);

} // namespace bvsim
