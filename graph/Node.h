#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

#include "base/GrowableArray.h"

namespace vantrel {

class DemoGraph;
struct vec3;  // base/VectorMath.h

// The 26 node types, by the code that the project data stores.
enum class NodeType : int32_t {
    Transform2D = 0,
    BlurPyramid = 1,
    Caption = 2,
    Repeat = 3,
    Clear = 4,
    ComputeDispatch = 5,
    Value = 6,
    Delay = 7,
    RenderTarget = 8,
    FramebufferPass = 9,
    BlendPass = 10,
    ShaderPass = 11,
    Round = 12,
    FrameCounter = 13,
    AttachmentTexture = 14,
    Handle = 15,
    VolumeTexture = 16,
    IntToFloat = 17,
    Loop = 18,
    Modulo = 19,
    Multiply = 20,
    Select = 21,
    Camera = 22,
    Scopes = 23,
    BeatClock = 24,
    Animation = 25,
};
constexpr int32_t NodeTypeCount = 26;

// How the 32 bits of an input or output are read. The graph core compares kind 0 as an
// integer and kind 1 as a float; every other kind is a GPU object name whose producer's
// execution alone counts as a change.
enum ValueKind : int32_t {
    KindInteger = 0,
    KindFloat = 1,
    KindTexture2D = 2,
    KindImage2D = 3,
    KindStorageBuffer = 4,
    KindProgram = 8,
    KindFramebuffer = 9,
    KindTexture3D = 13,
    KindImage3D = 14,
};

// Input source of a system value: selector 0 is the graph's render width, 1 its
// render height; for a
// framebuffer input the stored 0 names the window's framebuffer.
constexpr int32_t SystemSource = -31337;
constexpr int32_t Unlinked = -1;
constexpr int32_t MaxNodeSlots = 1024;  // inputs and outputs per node

struct InputSlot {
    int32_t source = 0;   // node index, Unlinked, or SystemSource
    uint32_t value = 0;   // constant bits, source output index, or system selector
    int32_t kind = 0;     // ValueKind
};

struct OutputSlot {
    uint32_t value = 0;
    int32_t kind = 0;
    int32_t passThrough = -1;  // input repeated after every evaluation, -1 for none
};

inline float asFloat(uint32_t bits) { return std::bit_cast<float>(bits); }
inline int32_t asInt(uint32_t bits) { return static_cast<int32_t>(bits); }
inline uint32_t floatBits(float f) { return std::bit_cast<uint32_t>(f); }
inline uint32_t intBits(int32_t i) { return static_cast<uint32_t>(i); }

// An operator of the demo graph with up to 1024 inputs and outputs, each an untyped
// 32-bit cell. Nodes live in zero-filled heap blocks, belong to one DemoGraph, and
// reach it (node list, frame counter, clock) through `graph`.
class Node {
public:
    explicit Node(NodeType type);
    virtual ~Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Zero-filled heap blocks; a failed allocation yields null without construction.
    static void* operator new(std::size_t bytes) noexcept { return heapAllocate(bytes); }
    static void operator delete(void* block) { heapRelease(block); }

    // Computes the outputs or issues the node's GPU work.
    virtual void execute() {}
    // True for nodes whose evaluation pulls only the selected group of inputs 2...
    virtual bool selectsInputGroup() const { return false; }

    // Effective bits of input i (negative i counts from the end): the linked output's
    // value, a system value, or the stored constant.
    uint32_t inputValue(int32_t i) const;
    int32_t inputInt(int32_t i) const { return asInt(inputValue(i)); }
    float inputFloat(int32_t i) const { return asFloat(inputValue(i)); }
    // A system-value input counts as linked.
    bool isInputLinked(int32_t i) const;
    vec3 readVec3(int32_t i) const;
    void writeVec3(int32_t i, vec3 v);
    void setOutputInt(int32_t j, int32_t v) { outputs[j].value = intBits(v); }
    void setOutputFloat(int32_t j, float v) { outputs[j].value = floatBits(v); }
    float outputFloat(int32_t j) const { return asFloat(outputs[j].value); }
    int32_t outputInt(int32_t j) const { return asInt(outputs[j].value); }
    // Outputs with a pass-through take their input's bits; run after every evaluation.
    void propagatePassThrough();

    int32_t outputCount = 0;
    int32_t inputCount = 0;
    InputSlot inputs[MaxNodeSlots];
    uint32_t inputCache[MaxNodeSlots] = {};  // last seen input values
    OutputSlot outputs[MaxNodeSlots];
    GrowableArray<int32_t> evalStamp;  // [0] frame, [1] loop iteration of the last evaluation
    GrowableArray<int32_t> execStamp;  // [0] frame, [1] loop iteration of the last execute
    bool visiting = false;             // on the evaluation stack
    bool dirty = true;                 // execute at the next evaluation whatever the inputs do
    int32_t loopController = -1;       // controller node of this node's loop, -1 for none
    NodeType type;
    DemoGraph* graph = nullptr;
};

}  // namespace vantrel
