/*
 * Hard-clips each stereo channel: it scales the sample by 2 drive + 1, then clamps it to ±level,
 * with drive and level read through the squared table from record bytes 1 and 2.
 */
#include "audio/modules/Clipper.h"

#include <algorithm>

#include "audio/LookupTables.h"

namespace vantrel {

void runClipper(const LookupTables& t, const uint8_t* p, Stereo& x) {
    const double drive = 2.0 * t.SquareTable[p[1]] + 1.0;
    const double level = t.SquareTable[p[2]];
    x.l = std::clamp(drive * x.l, -level, level);
    x.r = std::clamp(drive * x.r, -level, level);
}

}  // namespace vantrel
