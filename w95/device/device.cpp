// Devices registered by outside components, CreateFileA("\\.\NAME") on them and DeviceIoControl.
#include "w95/device/device.h"

#include <map>

#include "w95/fs/fs_internal.h"
#include "w95/sim/devices.h"

namespace w95 {

namespace {
struct Device {
    std::string name; // as registered
    sim::DeviceHandler handler;
};

// The devices of a session, by upper-case name.
struct DeviceTable {
    std::map<std::string, std::shared_ptr<Device>> devices;
};

class DeviceObject : public sim::KernelObject {
public:
    const char* TypeName() const override { return "Device"; }
    std::weak_ptr<Device> device;
    std::string shown; // the name as opened
};
} // namespace

void sim::RegisterDevice(Session& session, const std::string& name, DeviceHandler handler) {
    session.Get<DeviceTable>().devices[fsi::ToUpper(name)] =
        std::make_shared<Device>(Device{name, std::move(handler)});
}

void sim::UnregisterDevice(Session& session, const std::string& name) {
    session.Get<DeviceTable>().devices.erase(fsi::ToUpper(name));
}

HANDLE fsi::OpenDevice(std::string_view name) {
    sim::Session& s = sim::RequireSession();
    auto& table = s.Get<DeviceTable>();
    auto it = table.devices.find(ToUpper(name));
    if (it == table.devices.end()) {
        Record(sim::kind::Device, "\\\\.\\" + std::string(name) + ": no such device");
        return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
    }
    auto object = std::make_shared<DeviceObject>();
    object->device = it->second;
    object->shown = it->second->name;
    SetLastError(0);
    return s.handles().Add(std::move(object), s.current_process() ? s.current_process()->id() : 0);
}

BOOL DeviceIoControl(HANDLE hDevice, DWORD dwIoControlCode, LPVOID lpInBuffer, DWORD nInBufferSize,
                     LPVOID lpOutBuffer, DWORD nOutBufferSize, LPDWORD lpBytesReturned,
                     LPOVERLAPPED lpOverlapped) {
    sim::Session& s = sim::RequireSession();
    auto object = s.handles().GetAs<DeviceObject>(hDevice);
    if (!object) return fsi::Fail(ERROR_INVALID_HANDLE, FALSE);
    if (lpOverlapped) return fsi::Fail(ERROR_NOT_SUPPORTED, FALSE);
    auto device = object->device.lock();
    std::string what = object->shown + " " + std::to_string(dwIoControlCode);
    if (!device) {
        fsi::Record(sim::kind::Device, what + ": device gone");
        return fsi::Fail(ERROR_DEVICE_NOT_CONNECTED, FALSE);
    }
    DWORD returned = 0;
    SetLastError(0);
    BOOL ok = device->handler(dwIoControlCode, nInBufferSize ? lpInBuffer : nullptr, nInBufferSize,
                              nOutBufferSize ? lpOutBuffer : nullptr, nOutBufferSize, &returned);
    if (returned > nOutBufferSize) returned = nOutBufferSize;
    if (lpBytesReturned) *lpBytesReturned = returned;
    fsi::Record(sim::kind::Device, what + (ok ? " ok" : " failed"));
    if (!ok && GetLastError() == 0) SetLastError(ERROR_GEN_FAILURE);
    return ok ? TRUE : FALSE;
}

} // namespace w95
