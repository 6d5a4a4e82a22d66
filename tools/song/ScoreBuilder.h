#pragma once
// The score as a source writes it (notes, ramps, patterns placed on tracks) turned into
// each track's lane streams.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/song/Diagnostic.h"
#include "tools/song/PatchBankLayout.h"
#include "tools/song/ScoreLanes.h"
#include "tools/song/SongSyntax.h"

namespace vantrel::song {

constexpr uint32_t SongEndFrame = 18522000;  // 420 s

struct NoteItem {
    Rational start, duration;
    int note = 0;
    int velocity = 127;
    int line = 0;
};

struct RampItem {
    bool bend = false;
    int lane = 0;  // controller lane 0..15
    Rational start, end;
    double from = 0, to = 0;
    bool smooth = false;
    int line = 0;
};

struct EventList {
    std::vector<NoteItem> notes;
    std::vector<RampItem> ramps;
};

struct Pattern {
    std::string name;
    Rational length;
    EventList events;
    int line = 0;
};

struct PlayItem {
    std::string pattern;
    Rational at;
    int times = 1;
    int transpose = 0;
    int line = 0;
};

struct TrackSource {
    std::string name;
    int channel = -1;
    EventList events;
    std::vector<PlayItem> plays;
    int line = 0;
};

struct BuiltScore {
    std::vector<CompiledTrack> tracks;
    uint32_t lastTick = 0;  // of the last event of any lane
    bool anyEvent = false;
};

// Places every track's notes and patterns in ticks and writes their lanes; errors and
// warnings name the source lines. `instruments` are the strips that play the score, for
// the channel and key range warnings; null when they come from a patch bank file.
BuiltScore buildScore(const std::vector<Pattern>& patterns, const std::vector<TrackSource>& tracks,
                      const std::vector<StripRecord>* instruments, std::vector<Diagnostic>& diagnostics);

}  // namespace vantrel::song
