// The sample programs a pupil uses on the simulated machine: the editor (NOTEPAD.EXE), a game, RUNDLL32
// with the Control Panel applets, the browser, the task manager, the MS-DOS prompt and the Control Panel.
// Each is a small Win32-shaped program (WinMain and a message loop on the w95 API), registered with a
// session as a program image and installed on a machine as a program file at its usual place.
#pragma once

#include <string>
#include <vector>

#include "w95/sim/session.h"

namespace outside::apps {

// Registers the programs' images and the libraries they bring (the .CPL applets, SHELL32.DLL's RUNDLL
// entries) with the session.
void RegisterApps(w95::sim::Session& session);

struct Placement {
    const char* path;  // "C:\\WINDOWS\\NOTEPAD.EXE"
    const char* image; // "editor"
};
// Where a machine holds the programs.
const std::vector<Placement>& Placements();

// Puts the program files and the applet libraries at their usual places, creates the shell folders and
// writes Windows 95's registry entries for them (App Paths, file associations, shell folders). Runs as a
// simulated process of the machine. False with a message naming what failed.
bool InstallApps(std::string* error);

} // namespace outside::apps
