/*
 * Executes the plain value nodes; RoundNode and ModuloNode use the two free functions defined
 * here.
 */
#include "nodes/ValueNodes.h"

#include <cmath>
#include <limits>

namespace vantrel {

void RepeatNode::execute() {
    if (inputCount < 1) return;  // no source to repeat
    // Example: with 3 inputs and 5 outputs, the outputs get inputs 0, 1, 2, 0, 1.
    for (int32_t j = 0; j < outputCount; ++j) outputs[j].value = inputValue(j % inputCount);
}

void ValueNode::execute() {
    // Only as many values as both sides have are copied; any extra outputs keep their old values.
    const int32_t n = outputCount < inputCount ? outputCount : inputCount;
    for (int32_t j = 0; j < n; ++j) setOutputFloat(j, inputFloat(j));
}

void DelayNode::execute() {
    while (stored.size() < inputCount) stored.push(inputValue(stored.size()));
    const int32_t n = outputCount < stored.size() ? outputCount : stored.size();
    for (int32_t j = 0; j < n; ++j) outputs[j].value = stored[j];
    // Runs after the outputs are written, so the next execution sees this one's inputs.
    for (int32_t i = 0; i < inputCount; ++i) stored[i] = inputValue(i);
    dirty = true;
}

int32_t roundHalfEven(float value) {
    // [-2^31, 2^31) converts; std::nearbyint follows the default round-half-even mode.
    if (!(value >= -2147483648.0f && value < 2147483648.0f)) return std::numeric_limits<int32_t>::min();
    // Example: 2.5 gives 2, 3.5 gives 4, and -0.5 gives 0.
    return static_cast<int32_t>(std::nearbyint(value));
}

void RoundNode::execute() {
    setOutputInt(0, roundHalfEven(inputFloat(0)));
}

void IntToFloatNode::execute() {
    setOutputFloat(0, static_cast<float>(inputInt(0)));
}

float flooredModulo(float a, float b) {
    const float q = a / b;
    // floor as r = rint(q + 0.5), then q itself when that lands on q, else r - 1.
    const double r = std::nearbyint(static_cast<double>(q) + 0.5);
    const double f = (r == static_cast<double>(q)) ? static_cast<double>(q) : r - 1.0;
    // Example: a = -1, b = 3 gives q ≈ -0.333, r = 0, f = -1, and the result is -1 + 3 = 2.
    return static_cast<float>(static_cast<double>(a) - f * static_cast<double>(b));
}

void ModuloNode::execute() {
    setOutputFloat(0, flooredModulo(inputFloat(0), inputFloat(1)));
}

void MultiplyNode::execute() {
    setOutputFloat(0, inputFloat(0) * inputFloat(1));
}

}  // namespace vantrel
