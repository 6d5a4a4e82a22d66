/*
 * All of the synthesizer's state lives in a SynthesizerState on the heap, which setUp replaces
 * each time it runs. Until the first setUp, calls do nothing, report the bank as rejected, or
 * write silence. The state is also the MessageSink that the tracks deliver to, routing each
 * message to the strips.
 */
#include "audio/Synthesizer.h"

#include <vector>

#include "audio/BlockMixer.h"
#include "audio/MixerStrip.h"
#include "audio/PatchBank.h"
#include "audio/SynthContext.h"
#include "audio/Track.h"

namespace vantrel {

struct SynthesizerState final : MessageSink {
    SynthContext context;
    MixerStrips strips;
    std::vector<Track> tracks;
    BlockMixer mixer;
    int patchBankBytes = -1;
    PatchBankError error;

    void receive(const ChannelMessage& message) override { vantrel::dispatchMessage(context, strips, message); }
};

Synthesizer::Synthesizer(const SongData& song, const SampleBank* bank) : song_(song), bank_(bank) {}

Synthesizer::~Synthesizer() = default;

void Synthesizer::setUp() {
    // A fresh state: tables, noise, wavetables, strips, tracks and mixer all start over.
    state_ = std::make_unique<SynthesizerState>();
    SynthesizerState& s = *state_;
    s.context.tables = &lookupTables();
    s.context.sampleBank = bank_;
    // Tracks are built whether or not the bank is accepted; with no strips, their messages reach
    // nothing and the song is silent.
    for (int i = 0; i < song_.trackCount; ++i) s.tracks.push_back(makeTrack(song_.tracks[i]));
    // Parses straight into the new state's strips and wavetables; the result, -1 when rejected,
    // backs the three patch bank queries.
    s.patchBankBytes = parsePatchBank(song_.patchBank, song_.patchBankSize, s.strips, s.context.Wavetables, s.error);
}

bool Synthesizer::patchBankAccepted() const { return state_ && state_->patchBankBytes >= 0; }

const char* Synthesizer::patchBankError() const {
    if (!state_) return "not set up";
    return state_->patchBankBytes >= 0 ? "" : state_->error.text;
}

int Synthesizer::patchBankBytes() const { return state_ ? state_->patchBankBytes : -1; }

void Synthesizer::advanceTracks() {
    if (!state_) return;
    // Qualified, because the member function of the same name hides the free function.
    vantrel::advanceTracks(state_->tracks.data(), static_cast<int>(state_->tracks.size()), *state_);
}

void Synthesizer::dispatchMessage(const ChannelMessage& message) {
    if (state_) state_->receive(message);
}

void Synthesizer::mixBlock(double* out) {
    if (!state_) {
        // Writes the same block size as a real mix.
        for (int i = 0; i < BlockValues; ++i) out[i] = 0.0;
        return;
    }
    state_->mixer.mixBlock(state_->context, state_->strips, out);
}

}  // namespace vantrel
