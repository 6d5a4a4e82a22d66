/*
 * Parses one statement of a pattern or track body and appends what it reads to an EventList or,
 * for track-only statements, to the TrackSource. eventStatement picks a parser by the first token:
 * channel inline, then play, steps, bend/cc ramps, and a leading digit for a note line. Each error
 * is reported through Diagnostics on the statement's line. A step grid keeps the notes read before
 * a bad character; a note list keeps every good note around a bad one. The words channel and play
 * are recognised only when a track is passed; in a pattern they reach the unknown-statement error.
 */
#include "tools/song/EventStatements.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "tools/song/StatementArguments.h"

namespace vantrel::song {

namespace {

// Reports and returns false for anything outside 1..255, so the caller can drop the whole
// statement with a single check.
bool velocityArg(const Statement& s, const std::string& text, int& out, Diagnostics& d) {
    long v = 0;
    if (!parseInteger(text, v) || v < 1 || v > 255) {
        d.error(s.line, "velocity must be 1..255 (a velocity of 0 is a note off), not '" + text + "'");
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

// BEAT NOTE[,NOTE...] LENGTH [VELOCITY]
void noteLine(EventList& events, const Statement& s, Diagnostics& d) {
    // Three tokens without a velocity, four with one; the velocity default comes from NoteItem.
    const size_t n = s.tokens.size();
    if (n < 3 || n > 4) {
        d.error(s.line, "expected 'BEAT NOTE LENGTH [VELOCITY]'");
        return;
    }
    NoteItem item;
    item.line = s.line;
    if (!parseBeat(s.tokens[0], item.start)) {
        d.error(s.line, "cannot read beat '" + s.tokens[0] + "'");
        return;
    }
    // A zero numerator means a zero-length note, which is rejected here.
    if (!parseBeat(s.tokens[2], item.duration) || item.duration.num == 0) {
        d.error(s.line, "note length '" + s.tokens[2] + "' must be a number of beats above 0");
        return;
    }
    if (n == 4 && !velocityArg(s, s.tokens[3], item.velocity, d)) return;
    // Each comma-separated name pushes a copy of the same item, so a chord shares start, length
    // and velocity. For example, "C4,E4,G4" gives three notes. A bad name is reported, and the
    // loop goes on to the next one.
    std::string_view notes = s.tokens[1];
    while (true) {
        const size_t comma = notes.find(',');
        std::string why;
        if (!parseNote(notes.substr(0, comma), item.note, why)) {
            d.error(s.line, why.empty() ? "cannot read note '" + std::string(notes.substr(0, comma)) + "'" : why);
        } else {
            events.notes.push_back(item);
        }
        if (comma == std::string_view::npos) break;
        notes = notes.substr(comma + 1);
    }
}

// steps STEP NOTE GRID... [at BEAT]: x = note (velocity 127), X = accent (255), - = hold
// the previous note one more step, . = rest, | = nothing (a visual bar line). The grid
// starts at BEAT (default 0).
void steps(EventList& events, const Statement& s, Diagnostics& d) {
    if (s.tokens.size() < 4) {
        d.error(s.line, "expected 'steps STEP NOTE GRID [at BEAT]' (for example: steps 1/4 C2 x...x...)");
        return;
    }
    Rational step;
    if (!parseBeat(s.tokens[1], step) || step.num == 0) {
        d.error(s.line, "step '" + s.tokens[1] + "' must be a number of beats above 0");
        return;
    }
    int note = 0;
    std::string why;
    if (!parseNote(s.tokens[2], note, why)) {
        d.error(s.line, why);
        return;
    }
    size_t gridEnd = s.tokens.size();
    Rational at{0, 1};
    // The suffix is only looked for with at least six tokens (steps STEP NOTE GRID at BEAT), so at
    // least one grid token always stays before "at".
    if (gridEnd >= 6 && s.tokens[gridEnd - 2] == "at") {
        if (!parseBeat(s.tokens[gridEnd - 1], at)) {
            d.error(s.line, "cannot read beat '" + s.tokens[gridEnd - 1] + "'");
            return;
        }
        gridEnd -= 2;
    }
    std::string grid;
    // Grid tokens are joined, so spaces between groups take no step.
    for (size_t i = 3; i < gridEnd; ++i) grid += s.tokens[i];
    int index = 0;
    // Points at the last note pushed so that '-' can lengthen it. It is taken again after every
    // push_back, since pushing may move the vector's elements.
    NoteItem* open = nullptr;
    for (char c : grid) {
        if (c == '|') continue;
        if (c == 'x' || c == 'X') {
            NoteItem item;
            // Every character but '|' advances index. With step 1/4 and grid "x-.X": a note at 0
            // becomes 1/2 long after the '-', the '.' rests at 1/2, and an accent starts at 3/4. A
            // '-' with no open note only advances time.
            item.start = at + step * index;
            item.duration = step;
            item.note = note;
            item.velocity = c == 'X' ? 255 : 127;
            item.line = s.line;
            events.notes.push_back(item);
            open = &events.notes.back();
        } else if (c == '-') {
            if (open) open->duration = open->duration + step;
        } else if (c == '.') {
            open = nullptr;
        } else {
            d.error(s.line, std::string("step grids use x X - . |, not '") + c + "'");
            return;
        }
        ++index;
    }
}

// bend BEAT VALUE | bend FROM..TO V1 V2 [smooth]; cc LANE BEAT VALUE | cc LANE FROM..TO V1 V2 [smooth]
void ramp(EventList& events, const Statement& s, Diagnostics& d) {
    // Only reached for "bend" or "cc"; any other first token means cc, which reads a lane first.
    const bool bend = s.tokens[0] == "bend";
    size_t i = 1;
    RampItem item;
    item.bend = bend;
    item.line = s.line;
    const char* form = bend ? "'bend BEAT VALUE' or 'bend FROM..TO V1 V2 [smooth]' (values -1..1)"
                            : "'cc LANE BEAT VALUE' or 'cc LANE FROM..TO V1 V2 [smooth]' (values 0..127)";
    if (!bend) {
        if (!laneArg(s, 1, item.lane, d)) return;
        i = 2;
    }
    // Counts the tokens after the lane. At least two guarantee that tokens[i] and tokens[i + 1]
    // exist.
    const size_t left = s.tokens.size() - i;
    if (left < 2) {
        d.error(s.line, std::string("expected ") + form);
        return;
    }
    const std::string& when = s.tokens[i];
    const size_t dots = when.find("..");
    bool ok = true;
    // The single-point form sets start equal to end and from equal to to: an immediate jump to the
    // value.
    if (dots == std::string::npos) {
        ok = left == 2 && parseBeat(when, item.start) && parseReal(s.tokens[i + 1], item.to);
        item.end = item.start;
        item.from = item.to;
    } else {
        // Three tokens, or four with the last being exactly "smooth"; smooth is set from that
        // count.
        ok = (left == 3 || (left == 4 && s.tokens[i + 3] == "smooth")) &&
             parseBeat(when.substr(0, dots), item.start) && parseBeat(when.substr(dots + 2), item.end) &&
             parseReal(s.tokens[i + 1], item.from) && parseReal(s.tokens[i + 2], item.to);
        item.smooth = left == 4;
        // Only a reversed range is rejected; equal ends pass.
        if (ok && item.end < item.start) {
            d.error(s.line, "the ramp ends before it starts");
            return;
        }
    }
    if (!ok) {
        d.error(s.line, std::string("expected ") + form);
        return;
    }
    // Both endpoints are checked against the same bounds: -1..1 for bend, 0..127 for controllers.
    const double lo = bend ? -1.0 : 0.0, hi = bend ? 1.0 : 127.0;
    for (double v : {item.from, item.to}) {
        if (v < lo || v > hi) {
            char text[32];
            std::snprintf(text, sizeof text, "%g", v);
            d.error(s.line, std::string(bend ? "bend" : "controller") + " value " + text + " is outside " +
                              (bend ? "-1..1" : "0..127"));
            return;
        }
    }
    events.ramps.push_back(item);
}

// play PATTERN [at BEAT] [times N] [transpose T]
void play(TrackSource& track, const Statement& s, Diagnostics& d) {
    PlayItem p;
    p.line = s.line;
    // Options come in key-value pairs after the pattern name, so the token count must be even. For
    // example, "play A at 4 times 2" has six tokens.
    if (s.tokens.size() < 2 || s.tokens.size() % 2 != 0) {
        d.error(s.line, "expected 'play PATTERN [at BEAT] [times N] [transpose T]'");
        return;
    }
    p.pattern = s.tokens[1];
    for (size_t i = 2; i + 1 < s.tokens.size(); i += 2) {
        const std::string& key = s.tokens[i];
        const std::string& value = s.tokens[i + 1];
        long v = 0;
        if (key == "at") {
            if (!parseBeat(value, p.at)) {
                d.error(s.line, "cannot read beat '" + value + "'");
                return;
            }
        } else if (key == "times") {
            // Capped at 100000 repeats.
            if (!parseInteger(value, v) || v < 1 || v > 100000) {
                d.error(s.line, "times must be a count of at least 1");
                return;
            }
            p.times = static_cast<int>(v);
        } else if (key == "transpose") {
            // A leading '+' is stripped before the integer is read, so "+3" and "3" both give 3.
            if (!parseInteger(value[0] == '+' ? std::string_view(value).substr(1) : std::string_view(value), v) ||
                v < -127 || v > 127) {
                d.error(s.line, "transpose must be -127..127 semitones");
                return;
            }
            p.transpose = static_cast<int>(v);
        } else {
            d.error(s.line, "play takes at, times and transpose, not '" + key + "'");
            return;
        }
    }
    track.plays.push_back(p);
}

}  // namespace

// Track-only words are tested first and only when track is non-null. A leading digit is taken as a
// beat and so as a note line.
void eventStatement(EventList& events, const Statement& s, TrackSource* track, Diagnostics& d) {
    const std::string& word = s.tokens[0];
    const size_t n = s.tokens.size();
    if (track && word == "channel") {
        long c = 0;
        if (n != 2 || !parseInteger(s.tokens[1], c) || c < 0 || c > 127) {
            d.error(s.line, "channel must be a number 0..127");
            return;
        }
        track->channel = static_cast<int>(c);
        return;
    }
    if (track && word == "play") {
        play(*track, s, d);
        return;
    }
    if (word == "steps") {
        steps(events, s, d);
        return;
    }
    if (word == "bend" || word == "cc") {
        ramp(events, s, d);
        return;
    }
    if (!word.empty() && std::isdigit(static_cast<unsigned char>(word[0]))) {
        noteLine(events, s, d);
        return;
    }
    // The list of accepted statements adds channel and play only when parsing a track.
    d.error(s.line, std::string("unknown statement '") + word + "' (" +
                      (track ? "channel, play, " : "") + "BEAT NOTE LENGTH [VELOCITY], steps, bend, cc)");
}


}  // namespace vantrel::song
