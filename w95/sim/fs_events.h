// Observers of file and directory creation: outside components (the protection driver's record of newly
// created files) learn of every file or directory that a call through w95 created. Simulation-only.
#pragma once

#include <functional>
#include <string>

namespace w95::sim {

class Session;

// Called after each successful creation, with the full Windows path in its long form ("C:\DATA\LONG
// NAME.TXT") and whether it is a directory. Files created by CreateFileA, CopyFileA, GetTempFileNameA and the
// destination of MoveFileA count; opening or truncating an existing file does not.
using FileCreatedObserver = std::function<void(const std::string& path, bool is_directory)>;

// Returns an id for RemoveFileCreatedObserver.
int AddFileCreatedObserver(Session& session, FileCreatedObserver observer);
void RemoveFileCreatedObserver(Session& session, int id);
// Tells every observer, in the order they were added (used by the file calls).
void NotifyFileCreated(Session& session, const std::string& path, bool is_directory);

} // namespace w95::sim
