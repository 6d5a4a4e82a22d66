#pragma once
#include <cstdint>

#include "base/GrowableArray.h"

namespace vantrel {

// Uniform locations (all > 0) that one linked GPU program reports active; the graph
// owns one list per program index, the program table fills them after linking.
struct ActiveUniformList {
    GrowableArray<int32_t> locations;
};

}  // namespace vantrel
