#pragma once
#include <cstdint>

namespace vantrel {

// The start-up loading bar after program `program` (0..17) was built: an 18-unit
// outline from x = -0.705 to +0.705 and y = 0 to 0.1 in normalised device coordinates,
// `program` units of it filled, in the current colour, without a clear. Unbinds the
// current program; presenting is the caller's.
void drawLoadingBar(int32_t program);

}  // namespace vantrel
