#include "audio/modules/SamplePlayer.h"

#include <cmath>

#include "audio/SampleBank.h"
#include "audio/SynthContext.h"
#include "audio/Voice.h"

namespace vantrel {

void initSamplePlayer(SynthContext& context, const Voice& voice, const uint8_t* p,
                      SamplePlayerState& s) {
    const SampleBank* bank = context.sampleBank;
    if (!bank) return;
    const int instruments = bank->instrumentCount();
    if (instruments <= 0) return;
    SampleRegion region;
    if (!bank->region(p[1] % instruments, voice.note, region) || !region.samples) return;
    s.stereo = region.channels != 1;
    s.frameCount = s.stereo ? region.sampleCount / 2 : region.sampleCount;
    if (region.hasLoop) {
        const uint64_t end = uint64_t(region.loopStart) + region.loopLength;
        // A loop reaching past the wave would read outside it: play such a region unlooped.
        if (region.loopLength != 0 && end <= s.frameCount) {
            s.loopLength = region.loopLength;
            s.loopEnd = static_cast<uint32_t>(end);
        }
    }
    s.samples = region.samples;
    s.pitchRatio = std::exp2(roundToFloat((voice.note - region.unityNote) / 12.0)) *
                   (region.sampleRate / SampleRate);
}

void runSamplePlayer(SynthContext& context, const Voice& voice, const uint8_t* p,
                     SamplePlayerState& s, Stereo& x) {
    if (!s.samples) return;
    const LookupTables& t = *context.tables;
    // The voice's increment over its base carries the pitch bend.
    const double step = (voice.increment / voice.baseIncrement) * s.pitchRatio *
                        t.SemitoneTable[p[4] % 49] * (0.1f * (t.LinearTable[p[3]] - 0.5) + 1.0);
    s.position += step;
    if (s.loopLength != 0 && s.position >= s.loopEnd) s.position -= s.loopLength;
    // Past the end of an unlooped wave nothing is added; the test also keeps the index
    // inside the wave (the data carries one guard frame for the interpolation partner).
    if (!(s.position >= 0.0 && s.position < s.frameCount)) return;
    const int64_t k = static_cast<int64_t>(std::floor(s.position));
    const double w = s.position - k;
    int64_t k1 = k + 1;
    if (k1 >= s.loopEnd) k1 -= s.loopLength;
    double sL, sR;
    if (s.stereo) {
        sL = (1.0 - w) * s.samples[2 * k] + w * s.samples[2 * k1];
        sR = (1.0 - w) * s.samples[2 * k + 1] + w * s.samples[2 * k1 + 1];
    } else {
        sL = sR = (1.0 - w) * s.samples[k] + w * s.samples[k1];
    }
    const double gain = t.GainTable[p[2]];
    x.l += sL * gain * t.PanLeftTable[p[5]];
    x.r += sR * gain * t.PanRightTable[p[5]];
}

}  // namespace vantrel
