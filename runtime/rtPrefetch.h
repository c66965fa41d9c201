#pragma once

namespace rt {

// Asks the processor to start loading the memory at address (and its next cache line) for
// reading, so a loop that is about to visit many objects scattered on the heap waits for
// them all at once rather than for each one in turn. A hint only: it never faults.
inline void PrefetchForRead(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
    const char* at = static_cast<const char*>(address);
    __builtin_prefetch(at);
    __builtin_prefetch(at + 64);
#else
    (void)address;
#endif
}

}  // namespace rt
