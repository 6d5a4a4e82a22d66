#pragma once

namespace vantrel {

// What the chunk renderer drives: once per 128-frame tick the score advances, then one
// block is mixed. The synthesizer is one; tests supply others.
class TickSource {
public:
    virtual ~TickSource() = default;
    // Synthesizer set-up (sample bank, tables, patch bank); runs inside startMusic once
    // the song buffer exists, before the first chunk is rendered.
    virtual void setUp() {}
    // Delivers the channel messages due in this tick.
    virtual void advanceTracks() = 0;
    // Writes one block: 128 interleaved stereo frames (256 doubles) at `out`.
    virtual void mixBlock(double* out) = 0;
};

// Renders silence through the same path until a song is supplied.
class SilentTickSource final : public TickSource {
public:
    void advanceTracks() override {}
    void mixBlock(double* out) override {
        for (int i = 0; i < 256; ++i) out[i] = 0.0;
    }
};

}  // namespace vantrel
