// The machine as the tests make it up (see FakeSystem.h), defaulting to the machine's own.
#include "FakeSystem.h"

#include "k5194_system.h"

#include <string>

namespace
{

// A folder override; `set` tells an empty path given on purpose from none, since only a null
// argument falls back to the machine's folder.
struct Folder {
    bool set = false;
    std::string path;
};
Folder usbDevices, dev;
int (*unsent)(int fd) = nullptr;
int limitMs = 0;

void Set(Folder& folder, const char* path)
{
    folder.set = path != nullptr;
    folder.path = path ? path : "";
}

} // namespace

void FakeFolders(const char* usb, const char* devFolder)
{
    Set(usbDevices, usb);
    Set(dev, devFolder);
}

void FakeUnsentOutput(int (*count)(int fd), int limit)
{
    unsent = count;
    limitMs = limit;
}

const char* k5194_usb_devices(void)
{
    return usbDevices.set ? usbDevices.path.c_str() : K5194_USB_DEVICES;
}

const char* k5194_dev_folder(void)
{
    return dev.set ? dev.path.c_str() : K5194_DEV_FOLDER;
}

int k5194_unsent_output(int fd)
{
    // A null `unsent` leaves each fd to the driver's own count.
    return unsent ? unsent(fd) : k5194_driver_unsent(fd);
}

int k5194_drain_limit_ms(void)
{
    // Zero or a negative limit keeps the program's limit.
    return limitMs > 0 ? limitMs : K5194_DRAIN_LIMIT_MS;
}
