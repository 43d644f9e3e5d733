/* Serial ports over the POSIX terminal interface.
 *
 * Open ports live in four process-wide slots; a handle refers to its slot and stays a valid
 * reference after the close (it then tests as not open). Every function taking a handle accepts a
 * null handle or a closed slot and then returns its "not open" result without touching a device.
 * Used from one thread only.
 */
#ifndef K5194_SERIAL_H
#define K5194_SERIAL_H

#include <stdint.h>
#include <termios.h>

typedef int* HSERIAL; /* refers to one slot; null stands for no port */

#define SERIAL_SLOTS 4

/* Parity and flow control of serial_open. Data bits: 7, anything else gives 8. Stop bits: 2,
 * anything else gives 1. */
enum {
    SERIAL_PARITY_NONE = 0,
    SERIAL_PARITY_ODD = 1,
    SERIAL_PARITY_EVEN = 2,
    SERIAL_PARITY_MARK = 3,
    SERIAL_PARITY_SPACE = 4
};
enum { SERIAL_FLOW_NONE = 0, SERIAL_FLOW_HARDWARE = 1, SERIAL_FLOW_SOFTWARE = 2 };

/* Line codes of serial_setline. */
enum { SERIAL_LINE_RTS = 1, SERIAL_LINE_DTR = 2, SERIAL_LINE_BREAK = 256 };

/* Bits of the serial_getlines result. */
enum {
    SERIAL_RTS = 1,
    SERIAL_DTR = 2,
    SERIAL_CTS = 4,
    SERIAL_DSR = 8,
    SERIAL_RI = 16,
    SERIAL_DCD = 32
};

/* Fills `settings` (raw mode, reads return at once) for a rate of 9600, 19200, 38400, 57600,
 * 115200, 230400, 576000 or 1152000 bits/s. Returns false, leaving the record zeroed, for any
 * other rate: a line at speed zero would hang up the port. */
bool serial_settings(struct termios* settings, long rate, int databits, int stopbits, int parity,
                     int flowctrl);

/* Opens `port` (a path, or a bare name that is looked for under "/dev/" too) in the first free
 * slot. Returns null when no slot is free, the port does not open, is no terminal or refuses the
 * settings. */
HSERIAL serial_open(const char* port, long rate, int databits, int stopbits, int parity,
                    int flowctrl);

/* Waits until written bytes have left (for at most a few seconds, then they are discarded), drops
 * unread input, restores the settings the port had before the last open, closes it and frees the
 * slot. */
void serial_close(HSERIAL port);

bool serial_isopen(HSERIAL port);

/* One write of all bytes, then waits until they have been sent. Returns what the write returned
 * (byte count, or -1 on error); 0 when not open. Output that has not left after a few seconds is
 * discarded and the result is -1. */
int serial_write(HSERIAL port, const unsigned char* buffer, int size);

/* Reads what is there, up to `size` bytes, without waiting. Returns the byte count; 0 when nothing
 * is there or not open. A read error closes the port and returns 0. */
int serial_read(HSERIAL port, unsigned char* buffer, int size);

/* Waits until output has been sent (for at most a few seconds), then drops both queues. False when
 * output had to be discarded unsent, or the port is not open. */
bool serial_flush(HSERIAL port);

/* Received bytes waiting to be read; 0 when not open. */
int serial_available(HSERIAL port);

/* Sets or clears RTS or DTR, or sends a break (on only). */
void serial_setline(HSERIAL port, int code, bool on);

/* Modem lines as SERIAL_RTS ... SERIAL_DCD bits; 0 when not open. */
unsigned serial_getlines(HSERIAL port);

/* Switches input parity checking on (marked errors) or off (ignored). */
void serial_paritycheck(HSERIAL port, bool on);

/* Names of the serial ports under "/dev" (ttyACM*, ttyUSB*, ttyS<digit>*): fills `list` with up
 * to `size` copies, which the caller frees with free(), sorted USB and ACM ports first and numbers
 * in numeric order, and sets the remaining entries to null. Returns how many ports there are,
 * which can exceed `size`. */
int serial_listports(char** list, int size);

#endif
