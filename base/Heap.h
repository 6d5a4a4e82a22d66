#pragma once
#include <cstddef>

namespace vantrel {

// Every block of the graph comes from the process heap zero-filled, so a member that a
// constructor leaves alone reads as zero. A request above 4 GiB (beyond what a 32-bit
// process can address) fails and returns null.
void* heapAllocate(std::size_t bytes);
// Releasing null does nothing.
void heapRelease(void* block);

}  // namespace vantrel
