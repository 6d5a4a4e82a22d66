/*
 * Mixes one block of stereo frames through the instrument strips, the buses and the master, using
 * fixed member buffers. Each chain leaves its result in work1_. Each stage writes work2_, or the
 * caller's out for the master. Sends and master feeds accumulate from work2_, so the two work
 * buffers are reused strip after strip.
 */
#include "audio/BlockMixer.h"

#include <cstring>

#include "audio/SynthContext.h"

namespace vantrel {

namespace {

void clear(double* buffer) { std::memset(buffer, 0, BlockValues * sizeof(double)); }
void copy(double* to, const double* from) { std::memcpy(to, from, BlockValues * sizeof(double)); }

void accumulate(double* to, const double* from, double gain) {
    for (int i = 0; i < BlockValues; ++i) to[i] += gain * from[i];
}

void accumulate(double* to, const double* from) {
    for (int i = 0; i < BlockValues; ++i) to[i] += from[i];
}

}  // namespace

void BlockMixer::mixBlock(SynthContext& context, MixerStrips& strips, double* out) {
    const LookupTables& t = *context.tables;
    clear(masterInput_);
    // Only the buses in use are cleared; busInput_ beyond busCount is never read.
    for (int b = 0; b < strips.busCount; ++b) clear(busInput_[b]);

    for (auto& instrument : strips.instruments) {
        MixerStrip& strip = *instrument;
        clear(instrument_);
        // instrument_ gathers the strip's voices; runChain then leaves the processed block in
        // work1_ for stripStage.
        renderVoices(context, *strip.voiceBank, instrument_);
        runChain(context, strip, instrument_);
        stripStage(t, strip, work1_, work2_);
        // Sends are taken after the strip stage, so volume 0 silences them too.
        for (int b = 0; b < strips.busCount; ++b)
            if (strip.sends[b] != 0) accumulate(busInput_[b], work2_, t.LinearTable[strip.sends[b]]);
        if (!strip.busOnly) accumulate(masterInput_, work2_);
    }

    // Buses do not feed other buses: their send bytes are not read.
    for (int b = 0; b < strips.busCount; ++b) {
        MixerStrip& bus = strips.buses[b];
        runChain(context, bus, busInput_[b]);
        stripStage(t, bus, work1_, work2_);
        if (!bus.busOnly) accumulate(masterInput_, work2_);
    }

    // The master's busOnly flag and sends are not read, and its stage writes straight into out.
    runChain(context, strips.master, masterInput_);
    stripStage(t, strips.master, work1_, out);
}

void BlockMixer::runChain(SynthContext& context, MixerStrip& strip, const double* input) {
    const size_t n = strip.effects.size();
    if (n == 0) {
        copy(work1_, input);
        return;
    }
    if (n == 1) {
        processEffect(context, *strip.effects[0], input, work1_);
        return;
    }
    // Ping-pong between the work buffers: e1 into 2, e2 into 1, e3 into 2, ...
    processEffect(context, *strip.effects[0], input, work2_);
    for (size_t e = 1; e < n; ++e) {
        // Trace for three effects: input to work2_, work2_ to work1_, work1_ to work2_; the copy
        // below then moves the result into work1_.
        if (e % 2 == 1)
            processEffect(context, *strip.effects[e], work2_, work1_);
        else
            processEffect(context, *strip.effects[e], work1_, work2_);
    }
    if (n % 2 == 1) copy(work1_, work2_);  // the last effect wrote work buffer 2
}

void BlockMixer::stripStage(const LookupTables& t, const MixerStrip& strip, const double* from, double* to) {
    const double v = t.LinearTable[strip.volume];
    // w is half the table value. At w = 0 each side gets (l + r) / 2; at w = 0.5 the channels pass
    // unmixed. Pan then scales each side on its own.
    const double w = 0.5 * t.LinearTable[strip.width];
    const double cL = v * t.PanLeftTable[strip.pan];
    const double cR = v * t.PanRightTable[strip.pan];
    for (int i = 0; i < TickFrames; ++i) {
        // Both values are read before either is written, so from and to may be the same buffer.
        const double l = from[2 * i];
        const double r = from[2 * i + 1];
        to[2 * i] = cL * ((0.5 + w) * l + (0.5 - w) * r);
        to[2 * i + 1] = cR * ((0.5 + w) * r + (0.5 - w) * l);
    }
}

}  // namespace vantrel
