#pragma once
// Resolves what a strip's statements name once the whole strip is read: modulator targets
// and controller lane targets ("label.param", "m3.cutoff", "fx2.wet", "modules.N").
#include "tools/song/Diagnostic.h"
#include "tools/song/StripBuild.h"

namespace vantrel::song {

// Writes the modulators' target bytes and the lanes' targets into b.record.
void resolveStrip(StripBuild& b, Diagnostics& d);

}  // namespace vantrel::song
