/* The K5194 relay interface: finding its port on the USB bus, reading and writing its link table,
 * clearing its user script, and the pin code that belongs to a button's serial value.
 *
 * Every call opens the port itself (115200 bits/s, 8N1, no flow control) and closes it before it
 * returns; it blocks for its bounded waits only (about one second for a link-table exchange).
 * Failure is a false result with the caller's outputs unchanged.
 *
 * Link table: four 16-bit values, 0 for an empty place, otherwise a button serial coded as
 * (letter - 'P') * 1000 + number, letter P..Z and number 1..999 (P1 is 1, R5 is 2005).
 */
#ifndef K5194_DEVICE_H
#define K5194_DEVICE_H

#include "k5194_protocol.h"

#include <stddef.h>
#include <stdint.h>

/* Finds the interface's terminal device: index 0 gives the first one found, 1 the next (across
 * interfaces, in the order the USB device folder lists them). On success `port` holds "/dev/" and
 * the device name, cut to `portsize` - 1 bytes. `serial` is only cleared: the interface does not
 * tell its serial number. */
bool device_find_port(int index, char* port, size_t portsize, char* serial, size_t serialsize);

/* True when the port opens (it is closed again at once). */
bool device_probe(const char* port);

/* Sends a read request, or with `write` set a write request carrying `links`, and waits for the
 * 12-byte reply. On success `links` holds the table the interface now has and, when given,
 * `firmware` its firmware build and `script` whether a user script is present. */
bool device_exchange_links(const char* port, uint16_t links[K5194_LINKS], uint16_t* firmware,
                           bool* script, bool write);

/* Without a path (or with a file that is no compiled program, or an empty one) sends the
 * script-clearing command; with a compiled program uploads it block by block, each block
 * acknowledged by the interface. True when the port opened and every byte was written (and, for an
 * upload, every block accepted). */
bool device_load_script(const char* port, const char* path);

/* The pin code printed on the button with this serial value, 1..9999. */
uint16_t device_pin_for_serial(uint16_t serial);

/* A link-table reply as it is assembled from the pieces the port delivers. */
typedef struct device_reply {
    unsigned char bytes[K5194_REPLY_SIZE];
    int count;
} device_reply;

/* Bytes still missing; a read never asks for more. */
int device_reply_missing(const device_reply* reply);

/* Appends a piece, taking no more than is missing. Returns the bytes taken. */
int device_reply_add(device_reply* reply, const unsigned char* piece, int size);

/* For a complete reply, stores the table and the optional firmware build and script flag and
 * returns true; otherwise returns false and changes nothing. */
bool device_reply_decode(const device_reply* reply, uint16_t links[K5194_LINKS], uint16_t* firmware,
                         bool* script);

/* True when a modalias text names the interface: it starts with "usb:", and exactly four
 * hexadecimal digits after its first 'v' and after its first 'p' give the vendor and product. */
bool device_modalias_matches(const char* text, uint16_t vendor, uint16_t product);

#endif
