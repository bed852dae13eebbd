// Volumes: a parsed path's drive or network share and its host folder.

#include "w95/fs/fs_internal.h"

namespace w95::fsi {

namespace {
UINT TypeOf(sim::DriveKind k) {
    switch (k) {
    case sim::DriveKind::Floppy:
    case sim::DriveKind::Removable:
        return DRIVE_REMOVABLE;
    case sim::DriveKind::Fixed:
        return DRIVE_FIXED;
    case sim::DriveKind::Remote:
        return DRIVE_REMOTE;
    case sim::DriveKind::CdRom:
        return DRIVE_CDROM;
    case sim::DriveKind::RamDisk:
        return DRIVE_RAMDISK;
    }
    return DRIVE_UNKNOWN;
}

const sim::ShareConfig* FindShare(std::string_view server, std::string_view share, bool& server_known) {
    server_known = false;
    for (const auto& s : sim::RequireSession().machine().config().shares) {
        std::string_view unc = s.unc;
        if (unc.size() < 2) continue;
        unc.remove_prefix(2);
        std::size_t slash = unc.find('\\');
        if (!EqualNoCase(unc.substr(0, slash), server)) continue;
        server_known = true;
        if (slash != std::string_view::npos && EqualNoCase(unc.substr(slash + 1), share)) return &s;
    }
    return nullptr;
}
} // namespace

DWORD OpenVolume(const WinPath& path, Volume& vol, bool for_write) {
    vol = Volume{};
    sim::Session& session = sim::RequireSession();
    FsState& state = session.Get<FsState>();
    if (path.letter) {
        vol.letter = path.letter;
        vol.prefix = std::string(1, path.letter) + ":";
        if (const sim::DriveConfig* d = session.machine().drive(path.letter)) {
            vol.drive = d;
            vol.drive_type = TypeOf(d->kind);
            if (!d->media_present) return ERROR_NOT_READY;
            vol.host = d->host.string();
            if (for_write && d->kind == sim::DriveKind::CdRom) return ERROR_ACCESS_DENIED;
            if (for_write && d->write_protected) return ERROR_WRITE_PROTECT;
        } else {
            const Connection* c = nullptr;
            for (const auto& conn : state.connections)
                if (conn.letter == path.letter) c = &conn;
            if (!c) return ERROR_INVALID_DRIVE;
            bool server_known;
            std::string_view unc = std::string_view(c->remote).substr(2);
            std::size_t slash = unc.find('\\');
            vol.share = FindShare(unc.substr(0, slash), unc.substr(slash + 1), server_known);
            if (!vol.share) return ERROR_BAD_NETPATH;
            vol.drive_type = DRIVE_REMOTE;
            vol.host = vol.share->host.string();
        }
    } else {
        bool server_known;
        vol.share = FindShare(path.server, path.share, server_known);
        if (!vol.share) return server_known ? ERROR_BAD_NET_NAME : ERROR_BAD_NETPATH;
        vol.prefix = vol.share->unc;
        vol.drive_type = DRIVE_REMOTE;
        if (!vol.share->password.empty()) {
            bool connected = false;
            for (const auto& conn : state.connections)
                if (EqualNoCase(conn.remote, vol.share->unc)) connected = true;
            if (!connected) return ERROR_ACCESS_DENIED;
        }
        vol.host = vol.share->host.string();
    }
    // A read-only share: what a program probes by writing is refused, as the server refuses it.
    if (for_write && vol.share && vol.share->read_only) return ERROR_ACCESS_DENIED;
    vol.root_fd = state.RootFd(vol.host);
    if (vol.root_fd < 0) return vol.letter && !vol.share ? ERROR_NOT_READY : ERROR_BAD_NETPATH;
    return 0;
}

} // namespace w95::fsi
