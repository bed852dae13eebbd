// Pictures of the simulated screen. Simulation-only: tools, tests and outside components use this.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace w95::sim {

class Session;

// Brings the screen up to date and writes it as a PNG (640x480). Called on the root thread, every
// other thread first runs until it waits (so that each paints its windows in its own message loop);
// the running thread's own windows are painted at once. False with `error` set when the file cannot be
// written.
bool SavePicture(Session& s, const std::filesystem::path& file, std::string* error);
// Brings the screen up to date as SavePicture does, without writing a file.
void UpdateScreen(Session& s);
// A pixel of the screen as it stands (0x00RRGGBB), for probes.
std::uint32_t ScreenPixel(Session& s, int x, int y);

} // namespace w95::sim
