/*
 * Zero-filled calloc blocks; sizes over 32 bits yield null, and zero bytes get one byte.
 */
#include "graph/Heap.h"

#include <cstdint>
#include <cstdlib>

namespace vantrel {

void* heapAllocate(std::size_t bytes) {
    if (static_cast<std::uint64_t>(bytes) > 0xFFFFFFFFu) return nullptr;
    return std::calloc(1, bytes == 0 ? 1 : bytes);
}

void heapRelease(void* block) {
    std::free(block);
}

}  // namespace vantrel
