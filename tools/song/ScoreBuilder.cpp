/*
 * Places each track's own events and its pattern plays on a tick grid and turns them into lane
 * streams. Rational beat positions are summed and converted with overflow checks; notes become
 * on/off pairs and ramps become one value per tick, each tagged with a running order number. The
 * events are sorted and handed to the ScoreLanes writers. One builder serves every track, so the
 * note and ramp caps, the diagnostics and the stop flag all accumulate across tracks. buildScore
 * checks the stop flag before each track.
 */
#include "tools/song/ScoreBuilder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantrel::song {

namespace {


// What one source may make the compiler place, far beyond any song (the song buffer's
// 420 s hold 144,704 ticks): a few lines of `play ... times 100000` would otherwise take
// minutes and gigabytes.
constexpr uint64_t MaxScoreNotes = uint64_t{1} << 20;  // 1,048,576 notes in all tracks
// Each ramp adds t2 - t1 + 1 ticks to the running total, whether or not it emits a value at each
// tick.
constexpr uint64_t MaxRampTicks = uint64_t{1} << 24;   // ticks walked by all ramps

class ScoreBuilder {
public:
    // A null instruments pointer turns off the channel and key range warnings, because
    // channelHasStrip then reports false.
    ScoreBuilder(const std::vector<Pattern>& patterns, const std::vector<StripRecord>* instruments,
                 std::vector<Diagnostic>& diagnostics)
        : patterns_(patterns), instruments_(instruments), diagnostics_(diagnostics) {}

    // An error ended the placing of events.
    bool stopped() const { return stopped_; }

    bool channelHasStrip(int channel) const {
        if (!instruments_) return false;
        for (const StripRecord& s : *instruments_) {
            if (s.channel == channel) return true;
        }
        return false;
    }

    // With no instrument list every note counts as covered; a note is covered when any strip on
    // the channel has it within keyLow..keyHigh inclusive.
    bool channelCovers(int channel, int note) const {
        if (!instruments_) return true;
        for (const StripRecord& s : *instruments_) {
            if (s.channel == channel && note >= s.keyLow && note <= s.keyHigh) return true;
        }
        return false;
    }

    // order is the insertion sequence, used to break ties between events in the same tick.
    struct TimedNote {
        NoteEvent event;
        uint64_t order = 0;
    };
    struct TimedValue {
        int lane = -1;  // -1: pitch bend
        ValueEvent event;
        uint64_t order = 0;
    };

    // Samples the ramp once per tick from t1 to t2 inclusive and emits a value only when it
    // differs from the previous tick's value; the first tick always emits. For a linear controller
    // ramp from 0 to 127 over ticks 10..12, it emits 0, 64 (63.5 rounded) and 127.
    void expandRamp(const RampItem& r, Rational offset, int line, std::vector<TimedValue>& out, uint64_t& order) {
        Rational start, end;
        uint32_t t1 = 0, t2 = 0;
        if (!checkedSum(offset, r.start, start) || !checkedSum(offset, r.end, end) || !checkedTick(start, t1) ||
            !checkedTick(end, t2)) {
            tooFine(line, r.bend ? "the bend" : "the controller change", r.line);
            return;
        }
        // The cap is cumulative over every ramp in every track. Exceeding it stops the whole
        // score, not just this ramp.
        if (rampTicks_ + (t2 - t1 + 1) > MaxRampTicks) {
            stop(line, "bend and controller ramps cover more than " + std::to_string(MaxRampTicks) +
                           " ticks in all; the ramps this line places take the score past that");
            return;
        }
        rampTicks_ += t2 - t1 + 1;
        bool first = true;
        uint32_t last = 0;
        for (uint32_t t = t1; t <= t2; ++t) {
            // A ramp of one tick emits its target value straight away.
            double f = t2 == t1 ? 1.0 : static_cast<double>(t - t1) / static_cast<double>(t2 - t1);
            // The smooth shape is a raised cosine: it starts and ends flat, and passes 0.5 at the
            // midpoint.
            if (r.smooth) f = 0.5 - 0.5 * std::cos(std::numbers::pi * f);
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
        // via is the play item that placed a pattern, or null for the track's own events. Errors
        // then name the play line, and tooFine adds the event's own line.
        auto addList = [&](const EventList& list, Rational offset, int transpose, const PlayItem* via) {
            for (const NoteItem& n : list.notes) {
                if (stopped_) return;
                const int note = n.note + transpose;
                // A transposed note out of range is reported as an error but skipped, and placing
                // goes on with the next note.
                if (note < 0 || note > 127) {
                    error(via ? via->line : n.line,
                          "transpose " + std::to_string(transpose) + " takes note " + std::to_string(n.note) +
                              " (line " + std::to_string(n.line) + ") to " + std::to_string(note) +
                              (note > 127 ? ", above 127" : ", below 0"));
                    continue;
                }
                Rational start, end;
                uint32_t on = 0, off = 0;
                if (!checkedSum(offset, n.start, start) || !checkedSum(start, n.duration, end) ||
                    !checkedTick(start, on) || !checkedTick(end, off)) {
                    tooFine(via ? via->line : n.line, "the note", n.line);
                    return;
                }
                // A note of zero or sub-tick length still lasts one tick, so its off never lands
                // before or in the same tick as its on.
                off = std::max(off, on + 1);
                // Checked before counting, so exactly MaxScoreNotes notes are accepted and the
                // next one stops the score.
                if (notesPlaced_ == MaxScoreNotes) {
                    stop(via ? via->line : n.line, "the score holds more than " + std::to_string(MaxScoreNotes) +
                                                       " notes; the notes this line places take it past that");
                    return;
                }
                ++notesPlaced_;
                notes.push_back({{on, static_cast<uint8_t>(note), static_cast<uint8_t>(n.velocity)}, order++});
                notes.push_back({{off, static_cast<uint8_t>(note), 0}, order++});
                const int line = via ? via->line : n.line;
                // The multiplication is widened to 64 bits so a late tick cannot overflow. Each
                // late or out-of-range warning is given at most once per track.
                if (!warnedLate && static_cast<uint64_t>(on) * TickFrames >= SongEndFrame) {
                    warning(line, "a note at beat " + beatText(start) + " lies after the song's end (420 s)");
                    warnedLate = true;
                }
                if (!warnedRange && channelHasStrip(src.channel) &&
                    !channelCovers(src.channel, note)) {
                    warning(line, "note " + std::to_string(note) + " is outside the key range of every instrument on channel " +
                                      std::to_string(src.channel));
                    warnedRange = true;
                }
            }
            for (const RampItem& r : list.ramps) {
                if (stopped_) return;
                expandRamp(r, offset, via ? via->line : r.line, values, order);
            }
        };
        addList(src.events, {0, 1}, 0, nullptr);
        for (const PlayItem& p : src.plays) {
            const Pattern* pattern = nullptr;
            // The scan runs to the end, so with duplicate names the last pattern wins.
            for (const Pattern& candidate : patterns_) {
                if (candidate.name == p.pattern) pattern = &candidate;
            }
            if (!pattern) {
                error(p.line, "unknown pattern '" + p.pattern + "'");
                continue;
            }
            // Repetition r starts at at + r * length; the loop also ends as soon as the builder
            // has stopped.
            for (int r = 0; r < p.times && !stopped_; ++r) {
                Rational repeat, offset;
                if (!checkedProduct(pattern->length, r, repeat) || !checkedSum(p.at, repeat, offset)) {
                    tooFine(p.line, "repetition " + std::to_string(r + 1) + " of pattern '" + p.pattern + "'", pattern->line);
                    // tooFine has set the stop flag, so the remaining repetitions are abandoned.
                    break;
                }
                addList(pattern->events, offset, p.transpose, &p);
            }
        }

        // Within a tick note offs come first, so a note struck again in the tick its
        // previous instance ends is released and restarted, not released at once.
        std::sort(notes.begin(), notes.end(), [](const TimedNote& a, const TimedNote& b) {
            if (a.event.tick != b.event.tick) return a.event.tick < b.event.tick;
            // A velocity of zero marks a note off, and it sorts ahead of a note on in the same
            // tick.
            if ((a.event.velocity != 0) != (b.event.velocity != 0)) return a.event.velocity == 0;
            return a.order < b.order;
        });
        // Ties in a tick keep insertion order, so when ramps overlap the value placed later is
        // delivered later.
        std::stable_sort(values.begin(), values.end(), [](const TimedValue& a, const TimedValue& b) {
            return a.event.tick < b.event.tick || (a.event.tick == b.event.tick && a.order < b.order);
        });
        CompiledTrack track;
        track.channel = static_cast<uint8_t>(src.channel);
        std::vector<NoteEvent> noteEvents;
        for (const TimedNote& n : notes) noteEvents.push_back(n.event);
        writeNoteLane(noteEvents, track.notes, track.velocities);
        std::vector<ValueEvent> lane;
        // Lane -1 is pitch bend and 0..15 are the controllers. Each pass filters the full sorted
        // list, so every lane keeps tick order.
        for (int c = -1; c < 16; ++c) {
            lane.clear();
            for (const TimedValue& v : values) {
                if (v.lane == c) lane.push_back(v.event);
            }
            if (c < 0) writeBendLane(lane, track.pitchBend);
            else writeControllerLane(lane, track.controllers[c]);
        }
        // lastTick includes note offs, so a final note's release counts as the score's last event.
        for (const TimedNote& n : notes) score.lastTick = std::max(score.lastTick, n.event.tick);
        for (const TimedValue& v : values) score.lastTick = std::max(score.lastTick, v.event.tick);
        score.anyEvent = score.anyEvent || !notes.empty() || !values.empty();
        // The value warning is skipped if a late note was already reported for this track.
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
    // A fault that ends the placing of events: the score is refused, and the events after
    // it would only repeat the error or the work.
    void stop(int line, std::string message) {
        error(line, std::move(message));
        stopped_ = true;
    }
    // The item's own line is added only when it differs from the line the message is reported on.
    void tooFine(int line, const std::string& what, int whatLine) {
        const std::string where = whatLine == line ? "" : " (line " + std::to_string(whatLine) + ")";
        stop(line, "the beat position of " + what + where +
                       " needs a fraction beyond 128 bits; write its times with fewer unrelated denominators");
    }
    void warning(int line, std::string message) { diagnostics_.push_back({line, false, std::move(message)}); }

    const std::vector<Pattern>& patterns_;
    const std::vector<StripRecord>* instruments_;
    std::vector<Diagnostic>& diagnostics_;
    uint64_t notesPlaced_ = 0;
    uint64_t rampTicks_ = 0;
    bool stopped_ = false;
};

}  // namespace

// Tracks after a stopping error are not built; the score still holds the tracks built before it.
BuiltScore buildScore(const std::vector<Pattern>& patterns, const std::vector<TrackSource>& tracks,
                      const std::vector<StripRecord>* instruments, std::vector<Diagnostic>& diagnostics) {
    ScoreBuilder builder(patterns, instruments, diagnostics);
    BuiltScore score;
    for (const TrackSource& track : tracks) {
        if (builder.stopped()) break;
        builder.addTrack(track, score);
    }
    return score;
}

}  // namespace vantrel::song
