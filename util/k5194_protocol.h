/* What the K5194 relay interface and this computer say to each other: its USB identity, the
 * link-table request and reply, the compiled-program header that doubles as the script-clearing
 * command, the upload handshake, and the pin code printed on each wireless button.
 *
 * Shared by the device access (util/device.cpp) and the relay simulator (tools/k5194-sim), so the
 * two always agree; tests check the bytes on the wire against literal values, not against this
 * file.
 */
#ifndef K5194_PROTOCOL_H
#define K5194_PROTOCOL_H

#include <stdint.h>

/* USB identity of the interface, as the kernel's modalias shows it ("usb:v4B35p5194..."). */
#define K5194_USB_VENDOR 0x4B35u
#define K5194_USB_PRODUCT 0x5194u

/* Link-table request code, the same for reading and writing. Its bytes on the wire are
 * 94 51 FF FF. The interface tells a request from a compiled-program header by these first four
 * bytes: as a program size they would mean about 4 GB, which no program for the interface can be,
 * and they can never be the all-zero size of the script-clearing command. */
#define K5194_REQUEST_LINKS 0xFFFF5194u

#define K5194_LINKS 4               /* places in the link table */
#define K5194_READ_REQUEST_SIZE 4   /* code alone */
#define K5194_WRITE_REQUEST_SIZE 12 /* code and the new table */
#define K5194_REPLY_SIZE 12         /* table, firmware build, user-script flag */

/* Compiled-program header: size (32-bit), signature E0 F1, versions 11 and 11. */
#define K5194_HEADER_SIZE 8
#define K5194_SIGNATURE_0 0xE0u
#define K5194_SIGNATURE_1 0xF1u
#define K5194_VERSION 11u

/* Upload: blocks of up to four chunks of up to 64 bytes, each block answered by ACK or NAK. */
#define K5194_CHUNK_SIZE 64
#define K5194_CHUNKS_PER_BLOCK 4
#define K5194_ACK 0x06u
#define K5194_NAK 0x15u

/* Waiting for the interface: at most this many reads, each followed by this pause. */
#define K5194_MAX_READS 100
#define K5194_READ_PAUSE_US 10000u

/* The header of an empty program clears the interface's user script. */
static const unsigned char k5194_clear_command[K5194_HEADER_SIZE] = {
    0x00, 0x00, 0x00, 0x00, K5194_SIGNATURE_0, K5194_SIGNATURE_1, K5194_VERSION, K5194_VERSION};

/* Pin code of a button's serial value. Pins are printed on the buttons, so this function must
 * never change. It spreads neighbouring serial values over 1..9999, so that every pin fits the
 * four-digit pin field of the link-table dialog. */
static inline uint16_t k5194_pin(uint16_t serial)
{
    uint32_t x = (uint32_t)serial ^ 0x5194u;
    x *= 0x9E3779B1u;
    x ^= x >> 15;
    x *= 0x85EBCA77u;
    x ^= x >> 13;
    return (uint16_t)(1u + x % 9999u);
}

/* Little-endian fields of requests, replies and headers. */
static inline uint16_t k5194_get16(const unsigned char* p)
{
    return (uint16_t)(p[0] | (p[1] << 8));
}

static inline uint32_t k5194_get32(const unsigned char* p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

static inline void k5194_put16(unsigned char* p, uint16_t v)
{
    p[0] = (unsigned char)(v & 0xFF);
    p[1] = (unsigned char)(v >> 8);
}

static inline void k5194_put32(unsigned char* p, uint32_t v)
{
    p[0] = (unsigned char)(v & 0xFF);
    p[1] = (unsigned char)((v >> 8) & 0xFF);
    p[2] = (unsigned char)((v >> 16) & 0xFF);
    p[3] = (unsigned char)(v >> 24);
}

#endif
