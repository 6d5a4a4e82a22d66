#pragma once
// The effect types and the layout of their parameter bytes: one description for the effects
// that read the bytes and the song tools that name and write them.
#include <cstdint>
#include <memory>

namespace vantrel {

class Effect;

// Effect type numbers, the type byte of a record.
namespace effecttype {
constexpr int Delay = 0, MultibandCompressor = 1, Distortion = 2, SampleAndHold = 3, Flanger = 4,
              MultibandEqualizer = 5, MultibandDelay = 6, MultibandSaturator = 7;
}  // namespace effecttype

// The multiband types work on the splitter's bands 0..7, then on their sum (stage 8).
constexpr int SplitBands = 8;
constexpr int SplitStages = SplitBands + 1;

// Where each effect type reads its parameters: p[Name]. Band b's field f of a multiband type
// is p[BandStride * b + f]; Count bytes p0 .. p(Count - 1) are read.
namespace delayparameter {
constexpr int Wet = 0, Feedback = 1, Time = 2, Dry = 3;
constexpr int Count = 4;
}  // namespace delayparameter

namespace compressorparameter {
constexpr int Gain = 0, Threshold = 1, Attack = 2, Ratio = 3, Release = 4, Makeup = 5;
constexpr int BandStride = 6;
constexpr int Input = BandStride * SplitStages;  // after the sum stage's fields: p54
constexpr int Count = Input + 1;
}  // namespace compressorparameter

namespace distortionparameter {
constexpr int Drive = 0, Knee = 1, Boost = 2, Ceiling = 3;
constexpr int Count = 4;
}  // namespace distortionparameter

namespace sampleholdparameter {
constexpr int Rate = 0;
constexpr int Count = 1;
}  // namespace sampleholdparameter

namespace flangerparameter {
constexpr int Depth = 0, Rate = 1, Sweep = 2, Mix = 3, Waveform = 4;
constexpr int Count = 5;
}  // namespace flangerparameter

namespace equalizerparameter {
constexpr int Gain = 0;  // one field: band b's gain is p_b, the sum's p8
constexpr int BandStride = 1;
constexpr int Count = BandStride * SplitStages;
}  // namespace equalizerparameter

namespace banddelayparameter {
constexpr int Time = 0, Level = 1;
constexpr int BandStride = 2;                        // bands 0..7 only: the sum stage has no fields
constexpr int FeedbackTime = BandStride * SplitBands;  // p16
constexpr int FeedbackAmount = FeedbackTime + 1;
constexpr int DryMix = FeedbackTime + 2;
constexpr int Count = DryMix + 1;
}  // namespace banddelayparameter

namespace saturatorparameter {
constexpr int Gain = 0, Drive = 1;
constexpr int BandStride = 2;
constexpr int Count = BandStride * SplitStages;
}  // namespace saturatorparameter

// One parameter byte of an effect type outside the bands: its name (in song sources too),
// where it lies and the value a new effect starts with.
struct EffectParameter {
    const char* name;  // null past the last
    uint8_t index;
    uint8_t defaultValue;
};

// One field of a multiband type's band record.
struct EffectBandField {
    const char* name;  // "" when a band has one field; null past the last
    uint8_t defaultValue;
};

struct EffectTypeInfo {
    const char* name;
    int parameterCount;  // p0 .. p(count - 1) are read
    EffectParameter parameters[5];
    int bandStride;       // 0: no bands
    const char* sumName;  // the sum stage's name when it has fields too, else null
    EffectBandField bandFields[6];
    std::unique_ptr<Effect> (*create)();
};

constexpr int EffectTypeCount = 8;

// Types 0..7 by number (effecttype).
extern const EffectTypeInfo EffectTypes[EffectTypeCount];

}  // namespace vantrel
