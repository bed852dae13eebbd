// Open files and the sharing modes they were opened with.
#include <unistd.h>

#include "w95/fs/fs_internal.h"

namespace w95::fsi {

FileObject::~FileObject() {
    if (lock_fd >= 0 && lock_fd != fd) ::close(lock_fd);
    if (fd >= 0) ::close(fd);
}

DWORD CheckSharing(dev_t dev, ino_t ino, DWORD access, DWORD share) {
    auto& opens = State().opens;
    std::erase_if(opens, [](const std::weak_ptr<OpenRecord>& w) { return w.expired(); });
    const bool reads = access & (GENERIC_READ | GENERIC_ALL | GENERIC_EXECUTE);
    const bool writes = access & (GENERIC_WRITE | GENERIC_ALL);
    if (!reads && !writes) return 0;
    for (const auto& w : opens) {
        auto o = w.lock();
        if (!o || o->dev != dev || o->ino != ino) continue;
        // Opens without read or write access (attribute queries, devices) take no part in sharing.
        if (!(o->access & (GENERIC_READ | GENERIC_WRITE | GENERIC_ALL | GENERIC_EXECUTE))) continue;
        const bool o_reads = o->access & (GENERIC_READ | GENERIC_ALL | GENERIC_EXECUTE);
        const bool o_writes = o->access & (GENERIC_WRITE | GENERIC_ALL);
        if ((reads && !(o->share & FILE_SHARE_READ)) || (writes && !(o->share & FILE_SHARE_WRITE)) ||
            (o_reads && !(share & FILE_SHARE_READ)) || (o_writes && !(share & FILE_SHARE_WRITE)))
            return ERROR_SHARING_VIOLATION;
    }
    return 0;
}

bool IsOpen(dev_t dev, ino_t ino) {
    for (const auto& w : State().opens)
        if (auto o = w.lock(); o && o->dev == dev && o->ino == ino) return true;
    return false;
}

std::shared_ptr<OpenRecord> RecordOpen(dev_t dev, ino_t ino, DWORD access, DWORD share) {
    auto rec = std::make_shared<OpenRecord>(OpenRecord{dev, ino, access, share});
    State().opens.push_back(rec);
    return rec;
}

} // namespace w95::fsi
