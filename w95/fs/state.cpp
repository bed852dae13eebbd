// The file layer's state per session and per process, and the helpers every file call uses.
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "w95/fs/fs_internal.h"
#include "w95/sim/fs_waits.h"

namespace w95::fsi {

FsState::~FsState() {
    for (auto& [host, fd] : root_fds)
        if (fd >= 0) ::close(fd);
}

int FsState::RootFd(const std::string& host) {
    auto it = root_fds.find(host);
    if (it != root_fds.end()) return it->second;
    int fd = ::open(host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1; // not kept: the folder may appear later (media inserted)
    root_fds.emplace(host, fd);
    return fd;
}

FsState& State() {
    return sim::RequireSession().Get<FsState>();
}

FsProcess& Process() {
    // Host-side set-up without a simulated process (installing onto a machine) works at the roots.
    sim::Session& session = sim::RequireSession();
    sim::Process* process = session.current_process();
    FsProcess& p = process ? process->Get<FsProcess>() : session.Get<FsProcess>();
    if (!p.initialised) {
        p.initialised = true;
        // A program starts in the folder of its own file, as when Explorer starts it.
        const std::string module = process ? process->module_file_name() : std::string();
        if (module.size() >= 3 && module[1] == ':' && module[2] == '\\' &&
            std::isalpha(static_cast<unsigned char>(module[0]))) {
            p.drive = Upper(module[0]);
            std::size_t slash = module.rfind('\\');
            if (slash > 2) p.dirs[p.drive - 'A'] = module.substr(0, slash);
        }
    }
    return p;
}

DWORD CopyOut(std::string_view text, LPSTR buffer, DWORD size) {
    if (!buffer || size < text.size() + 1) return static_cast<DWORD>(text.size() + 1);
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return static_cast<DWORD>(text.size());
}

void Record(const char* kind, const std::string& text) {
    sim::RequireSession().transcript().Add(kind, text);
}

DWORD ErrorFromErrno(int err) {
    switch (err) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EIO:
        return ERROR_GEN_FAILURE;
    default: // EACCES, EPERM, ELOOP (a symbolic link), EISDIR, ...
        return ERROR_ACCESS_DENIED;
    }
}

} // namespace w95::fsi

namespace w95::sim {
void SetFolderLockWait(Session& session, DWORD milliseconds) {
    session.Get<fsi::FsState>().folder_lock_wait_ms = milliseconds;
}
} // namespace w95::sim
