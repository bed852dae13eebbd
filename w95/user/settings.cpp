// SystemParametersInfoA: the desktop wallpaper and the work area.
#include "w95/registry/registry.h"
#include "w95/user/internal.h"

namespace w95 {

using namespace user;

BOOL SystemParametersInfoA(UINT action, UINT, PVOID pv, UINT winini) {
    sim::Session& s = sim::RequireSession();
    switch (action) {
    case SPI_SETDESKWALLPAPER: {
        std::string path = pv ? static_cast<const char*>(pv) : "";
        UserState& st = State();
        st.wallpaper = path;
        s.transcript().Add(sim::kind::Wallpaper, path.empty() ? "(none)" : path);
        if (winini & SPIF_UPDATEINIFILE) StoreWallpaper(path);
        if (winini & SPIF_SENDWININICHANGE) {
            static constexpr char kSection[] = "Control Panel\\Desktop";
            SendNotifyMessageA(HWND_BROADCAST, WM_SETTINGCHANGE, SPI_SETDESKWALLPAPER,
                               reinterpret_cast<LPARAM>(kSection));
        }
        return TRUE;
    }
    case SPI_GETWORKAREA: {
        if (!pv) return FALSE;
        *static_cast<RECT*>(pv) = {0, 0, kScreenWidth, kScreenHeight - 28};
        return TRUE;
    }
    case SPI_GETSCREENSAVEACTIVE:
        if (!pv) return FALSE;
        *static_cast<BOOL*>(pv) = FALSE;
        return TRUE;
    case SPI_SETSCREENSAVEACTIVE:
    case SPI_SETSCREENSAVERRUNNING:
        return TRUE;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}

} // namespace w95

namespace w95::user {

void StoreWallpaper(const std::string& path) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(key, "Wallpaper", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                   static_cast<DWORD>(path.size() + 1));
    RegCloseKey(key);
}

} // namespace w95::user

namespace w95::sim {

std::string DesktopWallpaper(Session& s) {
    return s.Get<user::UserState>().wallpaper;
}

} // namespace w95::sim
