// WNetAddConnection2A and WNetCancelConnectionA over the machine's configured shares.
#include "w95/mpr/mpr.h"

#include "w95/fs/fs_internal.h"

namespace w95 {

using namespace fsi;

DWORD WNetAddConnection2A(LPNETRESOURCEA lpNetResource, LPCSTR lpPassword, LPCSTR, DWORD) {
    if (!lpNetResource || !lpNetResource->lpRemoteName) return ERROR_INVALID_PARAMETER;
    if (lpNetResource->dwType != RESOURCETYPE_DISK && lpNetResource->dwType != RESOURCETYPE_ANY)
        return ERROR_BAD_DEV_TYPE;
    WinPath path;
    DWORD e = ParsePath(lpNetResource->lpRemoteName, path);
    if (e || path.letter || !path.parts.empty()) return ERROR_BAD_NET_NAME;
    sim::Session& s = sim::RequireSession();
    const sim::ShareConfig* share = nullptr;
    bool server_known = false;
    for (const auto& sh : s.machine().config().shares) {
        std::string want = "\\\\" + path.server + "\\" + path.share;
        std::string_view unc = sh.unc;
        std::string_view server = unc.substr(
            2, unc.find('\\', 2) == std::string_view::npos ? std::string_view::npos : unc.find('\\', 2) - 2);
        if (unc.size() > 2 && EqualNoCase(server, path.server)) server_known = true;
        if (EqualNoCase(sh.unc, want)) share = &sh;
    }
    if (!share) return server_known ? ERROR_BAD_NET_NAME : ERROR_BAD_NETPATH;
    if (!share->password.empty() && !EqualNoCase(share->password, lpPassword ? lpPassword : ""))
        return ERROR_INVALID_PASSWORD;
    char letter = 0;
    if (lpNetResource->lpLocalName && *lpNetResource->lpLocalName) {
        std::string_view local = lpNetResource->lpLocalName;
        if (local.size() != 2 || local[1] != ':' || !std::isalpha(static_cast<unsigned char>(local[0])))
            return ERROR_BAD_DEVICE;
        letter = Upper(local[0]);
        if (GetLogicalDrives() & (1u << (letter - 'A'))) return ERROR_ALREADY_ASSIGNED;
    }
    FsState& state = State();
    state.connections.push_back(Connection{share->unc, letter});
    return NO_ERROR;
}

DWORD WNetCancelConnectionA(LPCSTR lpName, BOOL) {
    if (!lpName || !*lpName) return ERROR_NOT_CONNECTED;
    std::string_view name = lpName;
    FsState& state = State();
    for (auto it = state.connections.begin(); it != state.connections.end(); ++it) {
        bool match = (name.size() == 2 && name[1] == ':' && it->letter && Upper(name[0]) == it->letter) ||
                     (!it->letter && EqualNoCase(name, it->remote));
        if (match) {
            state.connections.erase(it);
            return NO_ERROR;
        }
    }
    return ERROR_NOT_CONNECTED;
}

} // namespace w95
