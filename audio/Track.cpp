#include "audio/Track.h"

namespace vantrel {

Track makeTrack(const TrackData& data) {
    Track track;
    track.channel = data.channel;
    track.noteLane.times = data.notes.times;
    track.noteLane.notes = data.notes.values;
    track.noteLane.velocities = data.velocities;
    track.pitchBendLane.times = data.pitchBend.times;
    track.pitchBendLane.values = data.pitchBend.values;
    for (int c = 0; c < 16; ++c) {
        track.controllerLanes[c].times = data.controllers[c].times;
        track.controllerLanes[c].values = data.controllers[c].values;
    }
    return track;
}

int32_t readDelta(const uint8_t*& times) {
    int32_t delta = 0;
    while (*times == 0xFF) {
        ++times;
        delta += 255 * *times++;
    }
    return delta + *times++;
}

namespace {

// Steps a lane's countdown by one tick and calls `fire` once per event due in it. The
// first tick also reads the distance to the first event.
template <class Fire>
void tick(int32_t& countdown, const uint8_t*& times, Fire&& fire) {
    if (countdown <= 0) countdown += readDelta(times);
    countdown -= 1;
    while (countdown <= 0) {
        countdown += readDelta(times);  // distance to the following event
        fire();
    }
}

void advanceTrack(Track& track, MessageSink& sink) {
    NoteLane& notes = track.noteLane;
    // A lane plays when its value stream is there; one missing its times (or a note lane
    // missing its velocities) has nothing to read from, so it stays silent too.
    if (notes.notes && notes.velocities && notes.times) {
        tick(notes.countdown, notes.times, [&] {
            const uint8_t note = static_cast<uint8_t>(track.runningNote + *notes.notes++);
            const uint8_t velocity = *notes.velocities++;
            track.runningNote = note;
            sink.receive({track.channel, NoteOnStatus, note, velocity});
        });
    }
    PitchBendLane& bend = track.pitchBendLane;
    if (bend.values && bend.times) {
        tick(bend.countdown, bend.times, [&] {
            const uint16_t delta = static_cast<uint16_t>(bend.values[0] | (bend.values[1] << 8));
            bend.values += 2;
            track.runningBend = static_cast<uint16_t>(track.runningBend + delta);
            sink.receive({track.channel, PitchBendStatus, track.runningBend % 128, (track.runningBend / 128) % 256});
        });
    }
    for (int c = 0; c < 16; ++c) {
        ControllerLane& lane = track.controllerLanes[c];
        if (!lane.values || !lane.times) continue;
        tick(lane.countdown, lane.times, [&] {
            lane.running = static_cast<uint8_t>(lane.running + *lane.values++);
            sink.receive({track.channel, ControllerStatus, c, lane.running});
        });
    }
}

}  // namespace

void advanceTracks(Track* tracks, int count, MessageSink& sink) {
    for (int i = 0; i < count; ++i) advanceTrack(tracks[i], sink);
}

}  // namespace vantrel
