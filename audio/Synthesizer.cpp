#include "audio/Synthesizer.h"

namespace vantrel {

// Placeholder until the strips land: accepts any bank and renders silence.
struct SynthesizerState {
    int bytes = -1;
};

Synthesizer::Synthesizer(const SongData& song, const SampleBank* bank)
    : song_(song), bank_(bank), state_(new SynthesizerState) {}

Synthesizer::~Synthesizer() = default;

void Synthesizer::setUp() { state_->bytes = static_cast<int>(song_.patchBankSize); }
bool Synthesizer::patchBankAccepted() const { return state_->bytes >= 0; }
const char* Synthesizer::patchBankError() const { return ""; }
int Synthesizer::patchBankBytes() const { return state_->bytes; }
void Synthesizer::advanceTracks() {}
void Synthesizer::dispatchMessage(const ChannelMessage&) {}

void Synthesizer::mixBlock(double* out) {
    for (int i = 0; i < 256; ++i) out[i] = 0.0;
}

}  // namespace vantrel
