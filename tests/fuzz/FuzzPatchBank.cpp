// libFuzzer target: a patch bank from outside (vantrel-song render --patch-bank) is read
// and checked before the synthesizer gets it. Whatever passes the check must play without
// reading or writing outside the synthesizer's data: every channel gets notes across the
// keyboard, bends and all 16 controllers, and a few chunks are mixed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/Synthesizer.h"
#include "tools/song/PatchBankCheck.h"
#include "tools/song/PatchBankLayout.h"
#include "tools/song/ScoreLanes.h"

namespace {

using namespace vantrel;
using namespace vantrel::song;

// One track per channel 0..15: notes 0, 60 and 127 in ticks 0..2 released in tick 20,
// full bends up and down, every controller to 127 and back to 0.
struct FuzzScore {
    std::vector<CompiledTrack> tracks;
    std::vector<TrackData> data;

    FuzzScore() {
        for (int channel = 0; channel < 16; ++channel) {
            CompiledTrack t;
            t.channel = static_cast<uint8_t>(channel);
            writeNoteLane({{0, 0, 127}, {1, 60, 255}, {2, 127, 1}, {20, 0, 0}, {20, 60, 0}, {20, 127, 0}}, t.notes,
                          t.velocities);
            writeBendLane({{3, 16384}, {6, 0}, {9, 8192}}, t.pitchBend);
            for (int c = 0; c < 16; ++c) writeControllerLane({{1, 127}, {5, 0}, {7, 64}}, t.controllers[c]);
            tracks.push_back(std::move(t));
        }
        for (const CompiledTrack& t : tracks) {
            TrackData d;
            d.channel = t.channel;
            d.notes = {t.notes.times.data(), t.notes.values.data()};
            d.velocities = t.velocities.data();
            d.pitchBend = {t.pitchBend.times.data(), t.pitchBend.values.data()};
            for (int c = 0; c < 16; ++c) d.controllers[c] = {t.controllers[c].times.data(), t.controllers[c].values.data()};
            data.push_back(d);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static const FuzzScore score;
    const std::vector<uint8_t> block(bytes, bytes + size);
    PatchBankRecords records;
    std::string error;
    if (!readPatchBank(block, records, error) || hasErrors(checkPatchBank(records))) return 0;
    SongData song;
    song.patchBank = block.data();
    song.patchBankSize = static_cast<uint32_t>(block.size());
    song.tracks = score.data.data();
    song.trackCount = static_cast<int>(score.data.size());
    Synthesizer synthesizer(song, nullptr);
    synthesizer.setUp();
    static double out[256];
    for (int tick = 0; tick < 48; ++tick) {  // 6144 frames: through the releases
        synthesizer.advanceTracks();
        synthesizer.mixBlock(out);
    }
    return 0;
}
