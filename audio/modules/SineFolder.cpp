/*
 * Folds each channel through a sine: the input is scaled by 32π times the squared drive from byte
 * 1, and the result is scaled by byte 2's level.
 */
#include "audio/modules/SineFolder.h"

#include <cmath>

#include "audio/LookupTables.h"

namespace vantrel {

void runSineFolder(const LookupTables& t, const uint8_t* p, Stereo& x) {
    const double drive = 32.0 * Pi * t.SquareTable[p[1]];
    const double level = t.SquareTable[p[2]];
    x.l = std::sin(roundToFloat(drive * x.l)) * level;
    x.r = std::sin(roundToFloat(drive * x.r)) * level;
}

}  // namespace vantrel
