// Any bytes through the help-document validator: it never reads outside them, and what it accepts
// in full it accepts in layout as well.
#include "tlcheck.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> problems;
    const int full = tl_check_document(data, size, &problems);
    if (full != 0 && problems.empty())
        abort();
    if (full == 0 && tl_check_document(data, size, nullptr, TLCHECK_LAYOUT) != 0)
        abort();
    return 0;
}
