// The tests' stand-in for the machine that the serial-port and device-access modules read
// (k5194_system.h). The tests' build of those modules (k5194_device_for_tests) reads what is set
// here, and the machine's own until a test sets something else.
#pragma once

// Folders read in place of "/sys/bus/usb/devices" and "/dev"; a null folder gives back the
// machine's own.
void FakeFolders(const char* usbDevices, const char* dev);

// `unsent` answers in place of the terminal driver how many written bytes have not left yet, and
// the waits for output end after `limitMs`; null and 0 give back the driver's count and the
// program's limit. (A pseudo-terminal always reports its output as sent, so an interface that
// stops taking data cannot be shown with one.)
void FakeUnsentOutput(int (*unsent)(int fd), int limitMs);
