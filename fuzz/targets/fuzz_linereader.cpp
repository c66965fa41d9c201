// The line reader fed in arbitrary pieces: it never hands out a line without taking it from
// its buffer, whatever bytes (NULs, lead bytes without trail bytes) it holds.
#include "FuzzSupport.h"
#include "zubMsgReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    zubMsgReader reader(nullptr);
    fuzz::feed(reader, data, size);
    return 0;
}
