// How long the file layer waits for what another host process holds. Simulation-only.
#pragma once

#include "w95/types.h"

namespace w95::sim {

class Session;

// Giving a long name its 8.3 alias takes the folder's host lock (flock), which another host process may
// hold for any length of time. The wait for it is bounded (5,000 ms of real time unless set here); when the
// lock is not had in time, the one call that needed the alias fails with ERROR_LOCK_VIOLATION, and a new
// file is simply left without its alias until it is next needed.
void SetFolderLockWait(Session& session, DWORD milliseconds);

} // namespace w95::sim
