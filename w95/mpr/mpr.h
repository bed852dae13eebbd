// MPR: connections to network shares. A connection belongs to the session (the machine's logged-on user)
// and lasts until it is cancelled or the session ends.
#pragma once

#include "w95/errors.h"
#include "w95/types.h"

namespace w95 {

inline constexpr DWORD RESOURCETYPE_ANY = 0x00000000;
inline constexpr DWORD RESOURCETYPE_DISK = 0x00000001;
inline constexpr DWORD RESOURCETYPE_PRINT = 0x00000002;
inline constexpr DWORD RESOURCE_CONNECTED = 0x00000001;
inline constexpr DWORD RESOURCE_GLOBALNET = 0x00000002;
inline constexpr DWORD RESOURCE_REMEMBERED = 0x00000003;
inline constexpr DWORD RESOURCEDISPLAYTYPE_GENERIC = 0x00000000;
inline constexpr DWORD RESOURCEDISPLAYTYPE_SHARE = 0x00000003;
inline constexpr DWORD RESOURCEUSAGE_CONNECTABLE = 0x00000001;
inline constexpr DWORD CONNECT_UPDATE_PROFILE = 0x00000001;

struct NETRESOURCEA {
    DWORD dwScope;
    DWORD dwType;
    DWORD dwDisplayType;
    DWORD dwUsage;
    LPSTR lpLocalName;  // "F:" to map a drive letter, or null/empty for a connection without one
    LPSTR lpRemoteName; // "\\SERVER\SHARE"
    LPSTR lpComment;
    LPSTR lpProvider;
};
using LPNETRESOURCEA = NETRESOURCEA*;

// Connects to \\SERVER\SHARE with the share's password (compared ignoring case; a share without a password
// takes any). Errors: 53 unknown server, 67 unknown share, 86 wrong password, 85 the local name is in use,
// 1200 a bad local name, 66 not a disk resource.
DWORD WNetAddConnection2A(LPNETRESOURCEA lpNetResource, LPCSTR lpPassword, LPCSTR lpUserName, DWORD dwFlags);
// Cancels a connection named by its local name ("F:") or its remote name. 2250 when there is none.
DWORD WNetCancelConnectionA(LPCSTR lpName, BOOL fForce);

} // namespace w95
