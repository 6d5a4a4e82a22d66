#pragma once
#include <cstdint>

#include "base/GrowableArray.h"
#include "graph/Node.h"

namespace vantrel {

// Small nodes that carry and transform plain values. To copy means to copy the 32 bits.

// Type 3: output j = input (j mod input count).
class RepeatNode final : public Node {
public:
    static constexpr NodeType Type = NodeType::Repeat;
    RepeatNode() : Node(Type) {}
    void execute() override;
};

// Type 6: output j = input j, a float.
class ValueNode final : public Node {
public:
    static constexpr NodeType Type = NodeType::Value;
    ValueNode() : Node(Type) {}
    void execute() override;
};

// Type 7: the inputs of the previous execution (on the first, the current ones); keeps
// itself dirty so that it runs every frame.
class DelayNode final : public Node {
public:
    static constexpr NodeType Type = NodeType::Delay;
    DelayNode() : Node(Type) {}
    void execute() override;

    GrowableArray<uint32_t> stored;  // never shrinks
};

// Type 12: output 0 = input 0 rounded to the nearest integer, halves to even.
class RoundNode final : public Node {
public:
    static constexpr NodeType Type = NodeType::Round;
    RoundNode() : Node(Type) {}
    void execute() override;
};

// Type 17: output 0 = integer input 0 as a float.
class IntToFloatNode final : public Node {
public:
    static constexpr NodeType Type = NodeType::IntToFloat;
    IntToFloatNode() : Node(Type) {}
    void execute() override;
};

// Type 19: output 0 = a - floor(a / b) * b, the sign of b (floored modulo).
class ModuloNode final : public Node {
public:
    static constexpr NodeType Type = NodeType::Modulo;
    ModuloNode() : Node(Type) {}
    void execute() override;
};

// Type 20: output 0 = input 0 * input 1.
class MultiplyNode final : public Node {
public:
    static constexpr NodeType Type = NodeType::Multiply;
    MultiplyNode() : Node(Type) {}
    void execute() override;
};

// Rounding of RoundNode: to nearest, halves to even; a value outside the 32-bit range
// (NaN included) gives INT32_MIN, as the processor's conversion does.
int32_t roundHalfEven(float value);
// Floored modulo of ModuloNode in its exact float steps.
float flooredModulo(float a, float b);

}  // namespace vantrel
