#include "tools/song/ScoreBuilder.h"

#include <algorithm>
#include <cmath>

namespace vantrel::song {

namespace {

constexpr double Pi = 3.14159265358979323846;

class ScoreBuilder {
public:
    ScoreBuilder(const std::vector<Pattern>& patterns, const std::vector<StripRecord>* instruments,
                 std::vector<Diagnostic>& diagnostics)
        : patterns_(patterns), instruments_(instruments), diagnostics_(diagnostics) {}

    bool channelHasStrip(int channel) const {
        if (!instruments_) return false;
        for (const StripRecord& s : *instruments_) {
            if (s.channel == channel) return true;
        }
        return false;
    }

    bool channelCovers(int channel, int note) const {
        if (!instruments_) return true;
        for (const StripRecord& s : *instruments_) {
            if (s.channel == channel && note >= s.keyLow && note <= s.keyHigh) return true;
        }
        return false;
    }

    struct TimedNote {
        NoteEvent event;
        uint64_t order = 0;
    };
    struct TimedValue {
        int lane = -1;  // -1: pitch bend
        ValueEvent event;
        uint64_t order = 0;
    };

    void expandRamp(const RampItem& r, Rational offset, std::vector<TimedValue>& out, uint64_t& order) {
        const uint32_t t1 = tickOf(offset + r.start), t2 = tickOf(offset + r.end);
        bool first = true;
        uint32_t last = 0;
        for (uint32_t t = t1; t <= t2; ++t) {
            double f = t2 == t1 ? 1.0 : static_cast<double>(t - t1) / static_cast<double>(t2 - t1);
            if (r.smooth) f = 0.5 - 0.5 * std::cos(Pi * f);
            const double v = r.from + (r.to - r.from) * f;
            // Bends: -1..1 as 0..16384 (8192 = none); controllers 0..127.
            const uint32_t value =
                static_cast<uint32_t>(r.bend ? std::clamp<long>(std::lround((v + 1.0) * 8192.0), 0, 16384)
                                             : std::clamp<long>(std::lround(v), 0, 127));
            if (first || value != last) out.push_back({r.bend ? -1 : r.lane, {t, value}, order++});
            first = false;
            last = value;
        }
    }

    void addTrack(const TrackSource& src, BuiltScore& score) {
        if (src.channel < 0) {
            error(src.line, "track '" + src.name + "' has no channel");
            return;
        }
        if (instruments_ && !instruments_->empty() && !channelHasStrip(src.channel)) {
            warning(src.line, "track '" + src.name + "' plays on channel " + std::to_string(src.channel) +
                                  ", which no instrument listens to");
        }
        std::vector<TimedNote> notes;
        std::vector<TimedValue> values;
        uint64_t order = 0;
        bool warnedLate = false, warnedRange = false;
        auto addList = [&](const EventList& list, Rational offset, int transpose, const PlayItem* via) {
            for (const NoteItem& n : list.notes) {
                const int note = n.note + transpose;
                if (note < 0 || note > 127) {
                    error(via ? via->line : n.line,
                          "transpose " + std::to_string(transpose) + " takes note " + std::to_string(n.note) +
                              " (line " + std::to_string(n.line) + ") to " + std::to_string(note) +
                              (note > 127 ? ", above 127" : ", below 0"));
                    continue;
                }
                const uint32_t on = tickOf(offset + n.start);
                const uint32_t off = std::max(tickOf(offset + n.start + n.duration), on + 1);
                notes.push_back({{on, static_cast<uint8_t>(note), static_cast<uint8_t>(n.velocity)}, order++});
                notes.push_back({{off, static_cast<uint8_t>(note), 0}, order++});
                const int line = via ? via->line : n.line;
                if (!warnedLate && static_cast<uint64_t>(on) * TickFrames >= SongEndFrame) {
                    warning(line, "a note at beat " + beatText(offset + n.start) + " lies after the song's end (420 s)");
                    warnedLate = true;
                }
                if (!warnedRange && channelHasStrip(src.channel) &&
                    !channelCovers(src.channel, note)) {
                    warning(line, "note " + std::to_string(note) + " is outside the key range of every instrument on channel " +
                                      std::to_string(src.channel));
                    warnedRange = true;
                }
            }
            for (const RampItem& r : list.ramps) expandRamp(r, offset, values, order);
        };
        addList(src.events, {0, 1}, 0, nullptr);
        for (const PlayItem& p : src.plays) {
            const Pattern* pattern = nullptr;
            for (const Pattern& candidate : patterns_) {
                if (candidate.name == p.pattern) pattern = &candidate;
            }
            if (!pattern) {
                error(p.line, "unknown pattern '" + p.pattern + "'");
                continue;
            }
            for (int r = 0; r < p.times; ++r) addList(pattern->events, p.at + pattern->length * r, p.transpose, &p);
        }

        // Within a tick note offs come first, so a note struck again in the tick its
        // previous instance ends is released and restarted, not released at once.
        std::sort(notes.begin(), notes.end(), [](const TimedNote& a, const TimedNote& b) {
            if (a.event.tick != b.event.tick) return a.event.tick < b.event.tick;
            if ((a.event.velocity != 0) != (b.event.velocity != 0)) return a.event.velocity == 0;
            return a.order < b.order;
        });
        std::stable_sort(values.begin(), values.end(), [](const TimedValue& a, const TimedValue& b) {
            return a.event.tick < b.event.tick || (a.event.tick == b.event.tick && a.order < b.order);
        });
        CompiledTrack track;
        track.channel = static_cast<uint8_t>(src.channel);
        std::vector<NoteEvent> noteEvents;
        for (const TimedNote& n : notes) noteEvents.push_back(n.event);
        writeNoteLane(noteEvents, track.notes, track.velocities);
        std::vector<ValueEvent> lane;
        for (int c = -1; c < 16; ++c) {
            lane.clear();
            for (const TimedValue& v : values) {
                if (v.lane == c) lane.push_back(v.event);
            }
            if (c < 0) writeBendLane(lane, track.pitchBend);
            else writeControllerLane(lane, track.controllers[c]);
        }
        for (const TimedNote& n : notes) score.lastTick = std::max(score.lastTick, n.event.tick);
        for (const TimedValue& v : values) score.lastTick = std::max(score.lastTick, v.event.tick);
        score.anyEvent = score.anyEvent || !notes.empty() || !values.empty();
        if (!warnedLate) {
            for (const TimedValue& v : values) {
                if (static_cast<uint64_t>(v.event.tick) * TickFrames >= SongEndFrame) {
                    warning(src.line, "track '" + src.name + "' has bend or controller events after the song's end (420 s)");
                    break;
                }
            }
        }
        score.tracks.push_back(std::move(track));
    }

private:
    void error(int line, std::string message) { diagnostics_.push_back({line, true, std::move(message)}); }
    void warning(int line, std::string message) { diagnostics_.push_back({line, false, std::move(message)}); }

    const std::vector<Pattern>& patterns_;
    const std::vector<StripRecord>* instruments_;
    std::vector<Diagnostic>& diagnostics_;
};

}  // namespace

BuiltScore buildScore(const std::vector<Pattern>& patterns, const std::vector<TrackSource>& tracks,
                      const std::vector<StripRecord>* instruments, std::vector<Diagnostic>& diagnostics) {
    ScoreBuilder builder(patterns, instruments, diagnostics);
    BuiltScore score;
    for (const TrackSource& track : tracks) builder.addTrack(track, score);
    return score;
}

}  // namespace vantrel::song
