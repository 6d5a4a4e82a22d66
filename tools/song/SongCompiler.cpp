/*
 * Turns song source text into patch bank records, their packed bytes and per-track lane streams,
 * and reports problems as line-numbered diagnostics instead of stopping. A one-use Compiler reads
 * statements in order and keeps at most one open block (strip, pattern or track); the statements
 * up to that block's 'end' belong to it. While reading, strips are only collected. Names, sends
 * and the master are resolved once all the text is read, and the score is then built against the
 * finished instrument records. viewSong wraps compiled tracks in SongData pointers without copying
 * the streams.
 */
#include "tools/song/SongCompiler.h"

#include <algorithm>
#include <optional>
#include <string>

#include "base/SongTempo.h"
#include "tools/song/EventStatements.h"
#include "tools/song/PatchBankCheck.h"
#include "tools/song/ScoreBuilder.h"
#include "tools/song/SongSyntax.h"
#include "tools/song/StripBuild.h"
#include "tools/song/StripStatements.h"
#include "tools/song/TargetResolution.h"
#include "tools/song/WavetableStatement.h"

namespace vantrel::song {

namespace {

// 2 s of frames is added after the last event's tick so that notes can release. It is not added
// when the source gives a `length`.
constexpr uint32_t TailFrames = static_cast<uint32_t>(2 * SampleRate);  // 2 s of release after the last event

class Compiler {
public:
    explicit Compiler(const CompileOptions& options) : options_(options) {}

    CompiledSong run(std::string_view source) {
        for (const Statement& s : splitStatements(source)) statement(s);
        if (block_ != Block::None) error(blockLine_, blockName_ + " has no 'end'");
        finishStrips();
        finishTracks();
        CompiledSong song;
        std::stable_sort(diagnostics_.begin(), diagnostics_.end(),
                         [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
        song.diagnostics = std::move(diagnostics_);
        song.records = std::move(records_);
        // Records are returned even when there are errors; the patch bank, tracks and length are
        // filled only when no diagnostic is an error.
        if (song.ok()) {
            if (!options_.scoreOnly) song.patchBank = writePatchBank(song.records);
            song.tracks = std::move(tracks_);
            song.lengthFrames = lengthFrames_;
        }
        return song;
    }

private:
    enum class Block { None, Strip, Pattern, Track };

    // d_ appends to diagnostics_, which is declared before it and so is constructed first. Some
    // steps push to diagnostics_ directly, and both kinds of message end up in the same list.
    void error(int line, std::string message) { d_.error(line, std::move(message)); }

    // ------------------------------------------------ dispatch

    void statement(const Statement& s) {
        // splitStatements drops empty statements, so tokens[0] always exists.
        const std::string& word = s.tokens[0];
        if (word == "end") {
            if (s.tokens.size() != 1) error(s.line, "'end' takes nothing after it");
            if (block_ == Block::None) error(s.line, "'end' without a block to close");
            // The dummy strip opened for a malformed header is skipped here, so a bad header
            // yields one error rather than a second complaint about a missing channel.
            if (block_ == Block::Strip && strip_ != &dummy_ && strip_->record.role == StripRole::Instrument &&
                !hasChannel_) {
                error(strip_->record.line, "instrument '" + strip_->record.name + "' has no channel");
            }
            block_ = Block::None;
            return;
        }
        // Inside an open block, every statement other than 'end' goes to that block's parser, even
        // words such as 'pattern'. Blocks therefore never nest.
        switch (block_) {
        case Block::None: topLevel(s); break;
        case Block::Strip: stripStatement(*strip_, s, hasChannel_, d_); break;
        case Block::Pattern: eventStatement(patterns_.back().events, s, nullptr, d_); break;
        // Tracks pass their TrackSource along with the event list; patterns pass null.
        case Block::Track: eventStatement(trackSources_.back().events, s, &trackSources_.back(), d_); break;
        }
    }

    void open(Block block, const std::string& name, int line) {
        block_ = block;
        blockName_ = name;
        blockLine_ = line;
    }

    void topLevel(const Statement& s) {
        const std::string& word = s.tokens[0];
        const size_t n = s.tokens.size();
        if (word == "instrument" || word == "bus") {
            // A malformed header still opens a throwaway block, so the lines up to its 'end' are
            // not misread as top-level statements.
            if (n != 2 || !validIdentifier(s.tokens[1])) {
                error(s.line, "expected '" + word + " NAME'");
                openDummyStrip(s.line);
                return;
            }
            if (options_.scoreOnly) error(s.line, "the strips come from the patch bank file; this source may only hold patterns and tracks");
            const std::string& name = s.tokens[1];
            // Instruments and buses share one name space. A duplicate name, or a strip past the
            // limit, is reported but still added, so its body parses and later errors still
            // surface.
            for (const StripBuild& b : instruments_) {
                if (b.record.name == name) error(s.line, "a strip named '" + name + "' already exists");
            }
            for (const StripBuild& b : buses_) {
                if (b.record.name == name) error(s.line, "a strip named '" + name + "' already exists");
            }
            std::vector<StripBuild>& list = word == "bus" ? buses_ : instruments_;
            if (word == "bus" && buses_.size() == static_cast<size_t>(MaxBuses)) {
                error(s.line, "more than " + std::to_string(MaxBuses) + " buses: the patch bank's bus count has four bits");
            }
            if (word == "instrument" && instruments_.size() == static_cast<size_t>(MaxInstruments)) {
                error(s.line, "more than " + std::to_string(MaxInstruments) + " instruments");
            }
            list.emplace_back();
            StripBuild& b = list.back();
            b.record.role = word == "bus" ? StripRole::Bus : StripRole::Instrument;
            b.record.name = name;
            b.record.line = s.line;
            // strip_ points into the vector. It stays valid because no other strip can be added
            // until this block's 'end' returns control to topLevel.
            strip_ = &b;
            hasChannel_ = false;
            open(Block::Strip, word + " '" + name + "'", s.line);
            return;
        }
        if (word == "master") {
            if (n != 1) error(s.line, "expected 'master'");
            if (options_.scoreOnly) error(s.line, "the strips come from the patch bank file; this source may only hold patterns and tracks");
            // A second master is reported and then replaces the first, because emplace rebuilds
            // the optional.
            if (master_) error(s.line, "the master is already defined on line " + std::to_string(master_->record.line));
            master_.emplace();
            master_->record.role = StripRole::Master;
            master_->record.name = "master";
            master_->record.line = s.line;
            strip_ = &*master_;
            open(Block::Strip, "master", s.line);
            return;
        }
        if (word == "pattern") {
            Pattern p;
            p.line = s.line;
            // On a bad header the length falls back to 1 beat, and a missing name becomes empty,
            // so the body still parses.
            if (n != 3 || !validIdentifier(s.tokens[1]) || !parseBeat(s.tokens[2], p.length) || p.length.num == 0) {
                error(s.line, "expected 'pattern NAME LENGTH' with a length in beats above 0");
                p.length = {1, 1};
            }
            p.name = n >= 2 ? s.tokens[1] : "";
            for (const Pattern& other : patterns_) {
                if (other.name == p.name) error(s.line, "pattern '" + p.name + "' already exists");
            }
            patterns_.push_back(std::move(p));
            open(Block::Pattern, "pattern '" + patterns_.back().name + "'", s.line);
            return;
        }
        if (word == "track") {
            TrackSource t;
            t.line = s.line;
            if (n != 2 || !validIdentifier(s.tokens[1])) error(s.line, "expected 'track NAME'");
            t.name = n >= 2 ? s.tokens[1] : "";
            trackSources_.push_back(std::move(t));
            open(Block::Track, "track '" + trackSources_.back().name + "'", s.line);
            return;
        }
        if (word == "wavetable") {
            wavetableStatement(records_, s, d_);
            return;
        }
        if (word == "length") {
            Rational beats;
            if (n != 2 || !parseBeat(s.tokens[1], beats)) {
                error(s.line, "expected 'length BEATS'");
                return;
            }
            // An explicit length overrides the one finishTracks derives from the last event. A
            // later 'length' statement overrides an earlier one.
            lengthFrames_ = tickOf(beats) * TickFrames;
            lengthGiven_ = true;
            return;
        }
        error(s.line, "unknown statement '" + word + "' (instrument, bus, master, pattern, track, wavetable, length)");
    }

    void openDummyStrip(int line) {
        // The dummy is reset each time so that settings from an earlier malformed strip do not
        // carry over; it is never copied into the records.
        dummy_ = StripBuild{};
        dummy_.record.line = line;
        strip_ = &dummy_;
        open(Block::Strip, "strip", line);
    }

    void finishTracks() {
        const BuiltScore score =
            buildScore(patterns_, trackSources_, options_.scoreOnly ? nullptr : &records_.instruments, diagnostics_);
        tracks_ = score.tracks;
        // Example: a last event at tick 99 gives 100 ticks of frames plus TailFrames. A song with
        // no events is TailFrames long.
        if (!lengthGiven_) lengthFrames_ = (score.anyEvent ? (score.lastTick + 1) * TickFrames : 0) + TailFrames;
    }

    void finishStrips() {
        // In score-only mode the strips come from the patch bank file, so no records are built
        // here.
        if (options_.scoreOnly) return;
        if (instruments_.empty()) {
            error(0, "the song has no instrument");
            return;
        }
        for (StripBuild& b : instruments_) resolveStrip(b, d_);
        for (StripBuild& b : buses_) resolveStrip(b, d_);
        if (!master_) {
            master_.emplace();
            master_->record.role = StripRole::Master;
            master_->record.name = "master";
        }
        resolveStrip(*master_, d_);
        // Sends name buses by text and are matched only here, so a send may name a bus defined
        // later in the source. A bus's index is its definition order, which is also its position
        // in records_.buses. A send is stored only for bus indices below 16.
        for (StripBuild& b : instruments_) {
            for (const PendingSend& send : b.sends) {
                int bus = -1;
                for (size_t i = 0; i < buses_.size(); ++i) {
                    if (buses_[i].record.name == send.bus) bus = static_cast<int>(i);
                }
                if (bus < 0) {
                    error(send.line, "send to '" + send.bus + "', which is not a bus");
                    continue;
                }
                if (bus < 16) b.record.sends[bus] = send.level;
            }
        }
        // Records are copied in source order, so an instrument's index in the patch bank is its
        // definition order.
        for (const StripBuild& b : instruments_) records_.instruments.push_back(b.record);
        for (const StripBuild& b : buses_) records_.buses.push_back(b.record);
        records_.master = master_->record;
        // Bank-wide checks run on the finished records and append their own diagnostics.
        for (const Diagnostic& d : checkPatchBank(records_)) diagnostics_.push_back(d);
    }

    const CompileOptions options_;
    std::vector<Diagnostic> diagnostics_;
    Diagnostics d_{diagnostics_};
    Block block_ = Block::None;
    std::string blockName_;
    int blockLine_ = 0;
    StripBuild* strip_ = nullptr;
    StripBuild dummy_;
    bool hasChannel_ = false;
    std::vector<StripBuild> instruments_;
    std::vector<StripBuild> buses_;
    std::optional<StripBuild> master_;
    std::vector<Pattern> patterns_;
    std::vector<TrackSource> trackSources_;
    PatchBankRecords records_;
    std::vector<CompiledTrack> tracks_;
    uint32_t lengthFrames_ = 0;
    bool lengthGiven_ = false;
};

}  // namespace

CompiledSong compileSong(std::string_view source, const CompileOptions& options) {
    return Compiler(options).run(source);
}

// Each TrackData holds raw pointers into the vectors of tracks, so tracks must stay alive and
// unchanged while the view is in use. An inactive lane becomes an empty ScoreLane, and velocities
// are null unless the note lane is active.
void viewSong(const std::vector<uint8_t>& patchBank, const std::vector<CompiledTrack>& tracks, SongView& view) {
    view.tracks.clear();
    for (const CompiledTrack& t : tracks) {
        TrackData d;
        d.channel = t.channel;
        auto lane = [](const LaneStreams& l) {
            return l.active() ? ScoreLane{l.times.data(), l.values.data()} : ScoreLane{};
        };
        d.notes = lane(t.notes);
        d.velocities = t.notes.active() ? t.velocities.data() : nullptr;
        d.pitchBend = lane(t.pitchBend);
        for (int c = 0; c < 16; ++c) d.controllers[c] = lane(t.controllers[c]);
        view.tracks.push_back(d);
    }
    // The pointers are taken only after every push_back, so growth of view.tracks cannot move the
    // array that song.tracks points to. An empty bank or an empty track list gives null.
    view.song.patchBank = patchBank.empty() ? nullptr : patchBank.data();
    view.song.patchBankSize = static_cast<uint32_t>(patchBank.size());
    view.song.tracks = view.tracks.empty() ? nullptr : view.tracks.data();
    view.song.trackCount = static_cast<int>(view.tracks.size());
}

}  // namespace vantrel::song
