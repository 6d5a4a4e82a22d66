#pragma once
#include <cstdint>

#include "base/GrowableArray.h"
#include "graph/Node.h"

namespace vantrel {

enum class Interpolation : int32_t {
    Step = 0,
    Linear = 1,
    CatmullRom = 2,
    CosineBlend = 3,
    Hermite = 4,
};

enum class BlendMode : int32_t {
    Set = 0,       // output = value
    Add = 1,       // output = output + value
    Multiply = 2,  // output = output * value
};

struct AnimationKey {
    float time = 0;     // relative to the clip start
    int32_t flags = 0;  // Hermite tangents; the low byte compared as a signed byte
    GrowableArray<float> values;  // one per dimension
};

struct AnimationChannel {
    int32_t target = 0;     // first output written
    int32_t dimension = 0;  // values per key; outputs target .. target + dimension - 1
    GrowableArray<AnimationKey> keys;  // times non-decreasing
};

struct AnimationClip {
    float start = 0;
    float length = 0;  // active for start <= t < start + length
    int32_t interpolation = 0;  // Interpolation code; others give 0
    int32_t blendMode = 0;      // BlendMode code; others leave the outputs alone
    GrowableArray<AnimationChannel> channels;
};

// A key's dimension is a signed byte in the project data.
constexpr int32_t MaxChannelDimension = 127;

// The channel's values at clip-local time x, written to out[0 .. dimension-1]. The
// channel has at least one key.
void evaluateChannel(const AnimationChannel& channel, int32_t interpolation, float x, float* out);

// Type 25: parameter curves over a time line. Input 0 time, input 1 loop length (0 or
// less: no looping); float outputs written by the active clips' channels. Keeps itself
// dirty, so it runs every frame; outputs not written hold their values.
class AnimationNode final : public Node {
public:
    static constexpr NodeType Type = NodeType::Animation;
    AnimationNode() : Node(Type) {}
    void execute() override;

    GrowableArray<AnimationClip> clips;
};

}  // namespace vantrel
