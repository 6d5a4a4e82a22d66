#pragma once
// The statements inside an instrument, bus or master block: levels, keys, sends, the
// envelope, modules, effects and controller lanes.
#include "tools/song/Diagnostic.h"
#include "tools/song/SongSyntax.h"
#include "tools/song/StripBuild.h"

namespace vantrel::song {

// One statement of strip `b`; 'channel' sets `hasChannel`.
void stripStatement(StripBuild& b, const Statement& s, bool& hasChannel, Diagnostics& d);

}  // namespace vantrel::song
