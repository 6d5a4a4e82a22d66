#pragma once
#include <cstdint>
#include <memory>

#include "audio/ChannelMessage.h"
#include "audio/SampleBank.h"
#include "audio/SongData.h"
#include "audio/TickSource.h"

namespace vantrel {

struct SynthesizerState;

// The music synthesizer: the score's tracks, the mixer strips built from the patch bank,
// their voices and effects. Driven once per 128-frame tick by the chunk renderer.
class Synthesizer final : public TickSource {
public:
    // The song's streams and the bank must outlive the synthesizer; `bank` may be null
    // or empty (sample players then stay silent).
    Synthesizer(const SongData& song, const SampleBank* bank);
    ~Synthesizer() override;
    Synthesizer(const Synthesizer&) = delete;
    Synthesizer& operator=(const Synthesizer&) = delete;

    // Builds the lookup tables, clears all synthesizer state (tracks, voices, effects,
    // noise) and parses the patch bank. Calling it again starts the song over.
    void setUp() override;

    // Whether the last setUp accepted the patch bank. A rejected bank creates no strips:
    // the song renders as silence. patchBankError says why ("" when accepted).
    bool patchBankAccepted() const;
    const char* patchBankError() const;
    // Bytes of the patch bank block the parser consumed; -1 when rejected.
    int patchBankBytes() const;

    void advanceTracks() override;
    // 128 interleaved stereo frames (256 doubles) written at `out`.
    void mixBlock(double* out) override;

    // Delivers one message to every strip on its channel, as the score does.
    void dispatchMessage(const ChannelMessage& message);

private:
    SongData song_;
    const SampleBank* bank_;
    std::unique_ptr<SynthesizerState> state_;
};

}  // namespace vantrel
