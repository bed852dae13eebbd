// Devices that outside components register (the protection driver "BVVXD"): CreateFileA("\\.\NAME") then
// opens a handle on the device and DeviceIoControl reaches its handler. Simulation-only.
#pragma once

#include <functional>
#include <string>

#include "w95/types.h"

namespace w95::sim {

class Session;

// Answers one DeviceIoControl: the control code, the input and output buffers (either may be null with a
// size of 0) and the count of bytes written to the output. Returns the call's success flag; on failure it
// may SetLastError (else the caller sees ERROR_GEN_FAILURE).
using DeviceHandler = std::function<BOOL(DWORD code, const void* in, DWORD in_size, void* out, DWORD out_size,
                                         DWORD* bytes_returned)>;

// Registers (or replaces) the device NAME (without "\\.\", matched ignoring case).
void RegisterDevice(Session& session, const std::string& name, DeviceHandler handler);
// Removes it: new opens fail; handles already open fail their requests with ERROR_DEVICE_NOT_CONNECTED.
void UnregisterDevice(Session& session, const std::string& name);

} // namespace w95::sim
