#pragma once
// The statements inside a pattern or a track: notes, step grids, pitch-bend and controller
// ramps, and in tracks the channel and the plays of patterns.
#include "tools/song/Diagnostic.h"
#include "tools/song/ScoreBuilder.h"
#include "tools/song/SongSyntax.h"

namespace vantrel::song {

// One statement of a pattern (`track` null) or of `track`, whose events are `events`.
void eventStatement(EventList& events, const Statement& s, TrackSource* track, Diagnostics& d);

}  // namespace vantrel::song
