#include "base/Heap.h"

#include <cstdint>
#include <cstdlib>

namespace vantrel {

void* heapAllocate(std::size_t bytes) {
    // Only a 64-bit process can ask for more; it is refused as a 32-bit one would be.
    if constexpr (sizeof(std::size_t) > 4) {
        if (bytes >> 16 >> 16 != 0) return nullptr;
    }
    return std::calloc(1, bytes == 0 ? 1 : bytes);
}

void heapRelease(void* block) {
    std::free(block);
}

}  // namespace vantrel
