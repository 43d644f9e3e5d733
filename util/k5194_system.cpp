// The machine's own folders and terminal driver, for the programs (see k5194_system.h).
#include "k5194_system.h"

const char* k5194_usb_devices(void)
{
    return K5194_USB_DEVICES;
}

const char* k5194_dev_folder(void)
{
    return K5194_DEV_FOLDER;
}

int k5194_unsent_output(int fd)
{
    return k5194_driver_unsent(fd);
}

int k5194_drain_limit_ms(void)
{
    return K5194_DRAIN_LIMIT_MS;
}
