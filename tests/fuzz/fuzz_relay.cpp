// What the relay interface and the USB device tree hand to the device access: replies arriving in
// pieces of any size and content, and modalias texts. Assembling never takes more than twelve
// bytes, decodes exactly when complete, leaves the outputs alone otherwise, and every modalias text
// is read without running past its end.
#include "device.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Pieces: a length byte (some negative or zero), then that many bytes of content.
    device_reply reply = {{0}, 0};
    std::vector<uint8_t> taken;
    for (size_t i = 0; i < size;) {
        const int length = (int)(data[i++] % 20) - 3;
        const int available = (int)(size - i);
        const int piece = length < available ? length : available;
        const int missing = device_reply_missing(&reply);
        const int took = device_reply_add(&reply, data + i, piece);
        const int expected = piece <= 0 ? 0 : piece < missing ? piece : missing;
        if (took != expected)
            abort();
        taken.insert(taken.end(), data + i, data + i + took);
        if (piece > 0)
            i += (size_t)piece;
        if (reply.count < 0 || reply.count > K5194_REPLY_SIZE ||
            (size_t)reply.count != taken.size())
            abort();
    }
    uint16_t links[4] = {0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA}, firmware = 0xAAAA;
    bool script = false;
    const bool decoded = device_reply_decode(&reply, links, &firmware, &script);
    if (decoded != (reply.count == K5194_REPLY_SIZE))
        abort();
    if (decoded) {
        for (int k = 0; k < 4; ++k)
            if (links[k] != (taken[2 * k] | taken[2 * k + 1] << 8))
                abort();
        if (firmware != (taken[8] | taken[9] << 8) || script != (taken[10] || taken[11]))
            abort();
    } else if (links[0] != 0xAAAA || links[3] != 0xAAAA || firmware != 0xAAAA || script) {
        abort();
    }

    // The same bytes as a modalias text, held in a buffer no larger than the text.
    char* text = (char*)malloc(size + 1);
    memcpy(text, data, size);
    text[size] = '\0';
    if (device_modalias_matches(text, K5194_USB_VENDOR, K5194_USB_PRODUCT)) {
        const char* v = strchr(text, 'v');
        const char* p = strchr(text, 'p');
        if (strncmp(text, "usb:", 4) != 0 || !v || !p || strncasecmp(v + 1, "4b35", 4) != 0 ||
            strncasecmp(p + 1, "5194", 4) != 0)
            abort();
    }
    free(text);
    return 0;
}
