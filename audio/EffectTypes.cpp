/*
 * Describes the eight effect types, indexed by type number, for the song tools and the mixer. For
 * each type it gives the parameter names, byte positions and start values, the band-record layout
 * of the multiband types, and a factory that allocates the type's state. Array slots left without
 * an initializer are zeroed, so a null name ends both the parameter list and the band-field list.
 * A multiband type names its sum stage only when that stage has fields: the compressor, equalizer
 * and saturator do, and the multiband delay does not. The delay's default time byte 31 gives
 * floor(32 × 176400 / 256) = 22050 frames.
 */
#include "audio/EffectTypes.h"

#include "audio/Waveform.h"
#include "audio/effects/Delay.h"
#include "audio/effects/Distortion.h"
#include "audio/effects/Flanger.h"
#include "audio/effects/MultibandCompressor.h"
#include "audio/effects/MultibandDelay.h"
#include "audio/effects/MultibandEqualizer.h"
#include "audio/effects/MultibandSaturator.h"
#include "audio/effects/SampleAndHold.h"

namespace vantrel {

namespace {

// One instantiation per effect class gives every table entry a factory with the same signature,
// stored as a plain function pointer.
template <class T>
std::unique_ptr<Effect> make() {
    return std::make_unique<T>();
}

namespace dl = delayparameter;
namespace co = compressorparameter;
namespace di = distortionparameter;
namespace sh = sampleholdparameter;
namespace fl = flangerparameter;
namespace eq = equalizerparameter;
namespace bd = banddelayparameter;
namespace sa = saturatorparameter;

}  // namespace

// Parameters: name, index, default; band fields: name, default (in field order).
const EffectTypeInfo EffectTypes[EffectTypeCount] = {
    // Delay time: floor((p2 + 1) * 176400 / 256) frames, 689 per step.
    {"delay", dl::Count,
     {{"wet", dl::Wet, 0}, {"feedback", dl::Feedback, 0}, {"time", dl::Time, 31}, {"dry", dl::Dry, 255}}, 0, nullptr,
     {}, make<Delay>},
    {"multiband-compressor", co::Count, {{"input", co::Input, 127}}, co::BandStride, "sum",
     {{"gain", 127}, {"threshold", 127}, {"attack", 0}, {"ratio", 0}, {"release", 64}, {"makeup", 127}},
     make<MultibandCompressor>},
    {"distortion", di::Count,
     {{"drive", di::Drive, 127}, {"knee", di::Knee, 0}, {"boost", di::Boost, 127}, {"ceiling", di::Ceiling, 255}}, 0,
     nullptr, {}, make<Distortion>},
    {"sample-and-hold", sh::Count, {{"rate", sh::Rate, 0}}, 0, nullptr, {}, make<SampleAndHold>},
    {"flanger", fl::Count,
     {{"depth", fl::Depth, 2},
      {"rate", fl::Rate, 64},
      {"sweep", fl::Sweep, 128},
      {"mix", fl::Mix, 128},
      {"waveform", fl::Waveform, waveformselector::Sine}},
     0, nullptr, {}, make<Flanger>},
    {"multiband-equalizer", eq::Count, {}, eq::BandStride, "out", {{"", 127}}, make<MultibandEqualizer>},
    {"multiband-delay", bd::Count,
     {{"fbtime", bd::FeedbackTime, 0}, {"feedback", bd::FeedbackAmount, 0}, {"dry", bd::DryMix, 0}}, bd::BandStride,
     nullptr, {{"time", 0}, {"level", 255}}, make<MultibandDelay>},
    {"multiband-saturator", sa::Count, {}, sa::BandStride, "sum", {{"gain", 127}, {"drive", 0}},
     make<MultibandSaturator>},
};

}  // namespace vantrel
