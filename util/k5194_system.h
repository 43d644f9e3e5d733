/* Where the serial-port and device-access modules meet the machine: the folders they read and the
 * terminal driver's count of output not yet sent.
 *
 * The program's library (k5194_device) answers with the machine's own (k5194_system.cpp). The
 * tests build the same modules with a stand-in of their own that they point at made-up folders,
 * so that no program carries a way to point the modules elsewhere.
 */
#ifndef K5194_SYSTEM_H
#define K5194_SYSTEM_H

#define K5194_USB_DEVICES "/sys/bus/usb/devices" /* the kernel's USB device folder */
#define K5194_DEV_FOLDER "/dev"
/* The exchanges with the interface wait about a second for a reply, so an interface that takes
 * nothing for this long has stopped. */
#define K5194_DRAIN_LIMIT_MS 3000

/* The USB device folder that discovery reads. */
const char* k5194_usb_devices(void);

/* The device folder: serial ports are listed and named in it. */
const char* k5194_dev_folder(void);

/* Bytes written to the terminal `fd` that have not left yet. */
int k5194_unsent_output(int fd);

/* How long a write, a flush or a close waits for output to leave before it discards it. */
int k5194_drain_limit_ms(void);

/* The terminal driver's count of bytes written to `fd` that have not left yet; 0 when it cannot
 * tell. */
int k5194_driver_unsent(int fd);

#endif
