// Dialog templates as resources of a program's module. Simulation-only: a program's host side registers
// the templates compiled into it; DialogBoxParamA / CreateDialogParamA then find them by module and id
// (or name) as Windows finds a DIALOG resource. Templates and their strings are static data.
#pragma once

#include <string>

#include "w95/sim/session.h"
#include "w95/user/dialogs.h"

namespace w95::sim {

// module nullptr: a template every module finds (after its own).
void RegisterDialogTemplate(Session& s, HINSTANCE module, WORD id, const DialogTemplate* t);
void RegisterDialogTemplate(Session& s, HINSTANCE module, const std::string& name, const DialogTemplate* t);
const DialogTemplate* FindDialogTemplate(Session& s, HINSTANCE module, LPCSTR name);

} // namespace w95::sim
