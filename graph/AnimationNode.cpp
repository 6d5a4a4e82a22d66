/*
 * Evaluates keyframed float curves into a node's outputs. The node wraps its input time into the
 * loop and finds the clips whose window holds it. For each channel it asks evaluateChannel for one
 * value per dimension, then sets, adds or multiplies them into consecutive outputs.
 * evaluateChannel picks up to four keys around the time and interpolates between the middle two.
 */
#include "graph/AnimationNode.h"

#include <cmath>
#include <numbers>

namespace vantrel {

namespace {

// pi in double; the argument of the cosine is rounded to float first.

float value(const AnimationKey& key, int32_t j) {
    return key.values[j];
}

}  // namespace

void evaluateChannel(const AnimationChannel& channel, int32_t interpolation, float x, float* out) {
    const GrowableArray<AnimationKey>& keys = channel.keys;
    const int32_t n = keys.size();

    // P: the first key after x, else the last; R, V before it and Y after it, with
    // virtual times one unit beyond the ends that pair with the clamped keys' values.
    int32_t p = 0;
    while (p < n && !(keys[p].time > x)) ++p;
    // No key lies after x, so P is the last key and a comes out 1 or more.
    if (p == n) p = n - 1;
    float tP = keys[p].time;
    // found counts the real keys among V, R, P and Y, and clamped ones do not count. For keys at
    // 0, 1 and 2 with x = 0.5, P = 1, R = 0, Y = 2 and V is clamped, so found is 3 and a is 0.5.
    int32_t found = 1;
    int32_t r = p - 1;
    float tR;
    if (r < 0) {
        r = 0;
        tR = tP - 1.0f;
    } else {
        tR = keys[r].time;
        found = 2;
    }
    int32_t v = r - 1;
    float tV;
    if (v < 0) {
        v = 0;
        tV = tR - 1.0f;
    } else {
        tV = keys[v].time;
        ++found;
    }
    int32_t y = p + 1;
    float tY;
    if (y > n - 1) {
        y = n - 1;
        tY = tP + 1.0f;
    } else {
        tY = keys[y].time;
        ++found;
    }

    Interpolation kind = static_cast<Interpolation>(interpolation);
    // found is 1 only for a single key, which yields its own values. It is 2 with two keys or with
    // x before the first key; then any code of 1 or more, unknown codes included, becomes Linear.
    if (found == 1) {
        kind = Interpolation::Step;
    } else if (found == 2 && interpolation >= 1) {
        kind = Interpolation::Linear;
        if (v == r && p != y) {  // before the first key: the segment is keys 0 to 1
            // For keys at 1 and 2 with x = 0.5, tR becomes 1 and tP becomes 2, so a = -0.5 and the
            // line through both keys is extended backward.
            r = p;
            tR = tP;
            p = y;
            tP = tY;
        }
    }

    const AnimationKey& keyV = keys[v];
    const AnimationKey& keyR = keys[r];
    const AnimationKey& keyP = keys[p];
    const AnimationKey& keyY = keys[y];
    const double xd = x;
    // a is x's fraction from R to P, rounded to float and not clamped.
    const float a = static_cast<float>((xd - tR) / (static_cast<double>(tP) - tR));
    const double ad = a;

    for (int32_t j = 0; j < channel.dimension; ++j) {
        const double p0 = value(keyV, j);
        const double p1 = value(keyR, j);
        const double p2 = value(keyP, j);
        const double p3 = value(keyY, j);
        double result = 0.0;
        switch (kind) {
        case Interpolation::Step:
            result = tP <= x ? p2 : p1;
            break;
        case Interpolation::Linear:
            result = (1.0 - ad) * p1 + ad * p2;
            break;
        case Interpolation::CatmullRom: {
            // The coefficients are those of the uniform Catmull-Rom cubic, which ignores key
            // spacing; each is rounded to float, and a NaN becomes 0.
            auto coefficient = [](double c) {
                const float f = static_cast<float>(c);
                return std::isnan(f) ? 0.0 : static_cast<double>(f);
            };
            const double k3 = coefficient(1.5 * p1 - 0.5 * p0 - 1.5 * p2 + 0.5 * p3);
            const double k2 = coefficient(p0 - 2.5 * p1 + 2.0 * p2 - 0.5 * p3);
            const double k1 = coefficient(0.5 * p2 - 0.5 * p0);
            const double k0 = coefficient(p1);
            const double a2 = static_cast<float>(ad * ad);
            result = k3 * ad * a2 + k2 * a2 + k1 * ad + k0;
            break;
        }
        case Interpolation::CosineBlend: {
            // The current segment's line blended with the lines through the previous
            // and the next segment by a raised cosine.
            const double b = static_cast<float>((xd - tV) / (static_cast<double>(tR) - tV));
            const double e = static_cast<float>((xd - tP) / (static_cast<double>(tY) - tP));
            const float angle = static_cast<float>(std::numbers::pi * ad);
            // w rises from 0 at a = 0 to 1 at a = 1. At a = 0 the previous and current lines both
            // give P1, and at a = 1 the current and next lines both give P2, so the curve passes
            // through both keys.
            const double w = static_cast<float>(0.5 * (1.0 - std::cos(static_cast<double>(angle))));
            const double previous = p0 * (1.0 - b) + p1 * b;
            const double current = p1 * (1.0 - ad) + p2 * ad;
            const double next = p2 * (1.0 - e) + p3 * e;
            result = 0.5 * (w * next + current + (1.0 - w) * previous);
            break;
        }
        case Interpolation::Hermite: {
            const double h = static_cast<double>(tP) - tR;
            const double slopePrevious = static_cast<float>((p1 - p0) / (static_cast<double>(tR) - tV));
            const double slopeCurrent = static_cast<float>((p2 - p1) / h);
            const double slopeNext = static_cast<float>((p3 - p2) / (static_cast<double>(tY) - tP));
            // Whole flag bytes choose the tangent; single bits enable the bends.
            const int8_t flagsR = static_cast<int8_t>(keyR.flags);
            const int8_t flagsP = static_cast<int8_t>(keyP.flags);
            // A flag byte of 1 takes the key's outgoing slope, 2 its incoming slope, and any other
            // byte the mean of the two.
            const double tangentR = flagsR == 1   ? slopeCurrent
                                    : flagsR == 2 ? slopePrevious
                                                  : (slopeCurrent + slopePrevious) / 2.0;
            const double tangentP = flagsP == 1   ? slopeNext
                                    : flagsP == 2 ? slopeCurrent
                                                  : (slopeNext + slopeCurrent) / 2.0;
            // Each enabled bend adds a Hermite basis term times the tangent's departure from the
            // chord slope. Bit 2 on R and bit 1 on P enable the bends, so with neither set the
            // segment stays straight, and R's byte 1 bends nothing.
            double g = (1.0 - ad) * p1 + ad * p2;
            if (flagsR & 2) g += (ad - 2.0 * ad * ad + ad * ad * ad) * h * (tangentR - slopeCurrent);
            if (flagsP & 1) g += (ad * ad * ad - ad * ad) * h * (tangentP - slopeCurrent);
            result = g;
            break;
        }
        default:
            result = 0.0;
            break;
        }
        out[j] = static_cast<float>(result);
    }
}

void AnimationNode::execute() {
    dirty = true;
    float t = inputFloat(0);
    const float loopLength = inputFloat(1);
    // t = 10 with length 4 wraps to 2, and t = -1 wraps to 3, because floor rounds toward minus
    // infinity.
    if (loopLength > 0.0f) {
        const double q = static_cast<double>(t) / loopLength;
        t = static_cast<float>((q - std::floor(static_cast<float>(q))) * loopLength);
    }
    float values[MaxChannelDimension + 1];
    // Clips apply in list order: a later Set overrides, while Add and Multiply build on what the
    // output already holds.
    for (int32_t c = 0; c < clips.size(); ++c) {
        const AnimationClip& clip = clips[c];
        if (!(clip.start <= t && static_cast<double>(t) < static_cast<double>(clip.start) + clip.length)) continue;
        const float x = static_cast<float>(static_cast<double>(t) - clip.start);
        for (int32_t k = 0; k < clip.channels.size(); ++k) {
            const AnimationChannel& channel = clip.channels[k];
            // evaluateChannel needs a key, and values has room for at most MaxChannelDimension
            // entries.
            if (channel.keys.size() < 1 || channel.dimension > MaxChannelDimension) continue;
            evaluateChannel(channel, clip.interpolation, x, values);
            for (int32_t j = 0; j < channel.dimension; ++j) {
                OutputSlot& output = outputs[channel.target + j];
                const float current = asFloat(output.value);
                switch (static_cast<BlendMode>(clip.blendMode)) {
                case BlendMode::Set: output.value = floatBits(values[j]); break;
                case BlendMode::Add: output.value = floatBits(current + values[j]); break;
                case BlendMode::Multiply: output.value = floatBits(current * values[j]); break;
                default: break;
                }
            }
        }
    }
}

}  // namespace vantrel
