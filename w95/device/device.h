// KERNEL32 device requests: DeviceIoControl on a handle from CreateFileA("\\.\NAME").
#pragma once

#include "w95/errors.h"
#include "w95/types.h"

namespace w95 {

// Sends control code dwIoControlCode to the device behind hDevice. Fails with ERROR_INVALID_HANDLE for a
// handle that is not a device's and ERROR_NOT_SUPPORTED when overlapped I/O is asked for.
BOOL DeviceIoControl(HANDLE hDevice, DWORD dwIoControlCode, LPVOID lpInBuffer, DWORD nInBufferSize,
                     LPVOID lpOutBuffer, DWORD nOutBufferSize, LPDWORD lpBytesReturned,
                     LPOVERLAPPED lpOverlapped);

} // namespace w95
