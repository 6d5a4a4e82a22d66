/*
 * Defines the row for each node type, at the index of its NodeType number. Each row has a name, a
 * factory that makes a fresh node of the concrete class, two flags for GPU work and for running a
 * program, the first input bound to the program, up to three further constant inputs, and
 * space-separated input role names. It ends with the role of the last input and an optional text
 * hook. ProgramNode reads its row as NodeFactoryTable[type], so the row order must follow the
 * NodeType numbering, and NodeTypeCount fixes the array size. For example, ComputeDispatch binds
 * from input 4, so its group counts in inputs 1 to 3 are never uploaded as uniforms.
 */
#include "graph/NodeFactoryTable.h"

#include "graph/AnimationNode.h"
#include "nodes/CameraNode.h"
#include "nodes/ClockNodes.h"
#include "nodes/HandleNode.h"
#include "nodes/LoopNode.h"
#include "nodes/SelectNode.h"
#include "nodes/Transform2DNode.h"
#include "nodes/ValueNodes.h"
#include "render/AttachmentTextureNode.h"
#include "render/BlendPassNode.h"
#include "render/BlurPyramidNode.h"
#include "render/CaptionNode.h"
#include "render/ClearNode.h"
#include "render/ComputeDispatchNode.h"
#include "render/FramebufferPassNode.h"
#include "render/RenderTargetNode.h"
#include "render/ScopesNode.h"
#include "render/ShaderPassNode.h"
#include "render/VolumeTextureNode.h"

namespace vantrel {

namespace {

// There is one instantiation per node class, and each row stores it as a plain function pointer,
// so a row makes its own type without a switch on the type number.
template <typename T>
Node* create() {
    return new T();
}

// This is the text hook of the Caption row only. The cast is unchecked, so it must only receive
// nodes made by that row's factory, which creates a CaptionNode.
void assignCaptionText(Node* node, const char* text) {
    static_cast<CaptionNode*>(node)->text = text;
}

}  // namespace

// name, create, GPU work, runs a program, first bound input, further constant inputs,
// input roles, last input role, text hook.
const NodeTypeInfo NodeFactoryTable[NodeTypeCount] = {
    {"Transform2D", create<Transform2DNode>, false, false, -1, {-1, -1, -1},
     "parent.c0x parent.c0y parent.c1x parent.c1y parent.x parent.y degrees x y scale", nullptr, nullptr},
    {"BlurPyramid", create<BlurPyramidNode>, true, true, 3, {1, 2, -1}, "program width height source", nullptr,
     nullptr},
    {"Caption", create<CaptionNode>, true, false, -1, {-1, -1, -1},
     "m.c0x m.c0y m.c1x m.c1y x y red green blue centred", "framebuffer", assignCaptionText},
    {"Repeat", create<RepeatNode>, false, false, -1, {-1, -1, -1}, "value...", nullptr, nullptr},
    {"Clear", create<ClearNode>, true, false, -1, {-1, -1, -1}, "red green blue depth", "framebuffer", nullptr},
    {"ComputeDispatch", create<ComputeDispatchNode>, true, true, 4, {1, 2, 3}, "program groups.x groups.y groups.z",
     nullptr, nullptr},
    {"Value", create<ValueNode>, false, false, -1, {-1, -1, -1}, "value...", nullptr, nullptr},
    {"Delay", create<DelayNode>, false, false, -1, {-1, -1, -1}, "value...", nullptr, nullptr},
    {"RenderTarget", create<RenderTargetNode>, true, false, -1, {-1, -1, -1}, "width height count depth", nullptr,
     nullptr},
    {"FramebufferPass", create<FramebufferPassNode>, true, true, 1, {-1, -1, -1}, "program", "framebuffer", nullptr},
    {"BlendPass", create<BlendPassNode>, true, true, 2, {1, -1, -1}, "program blend", "framebuffer", nullptr},
    {"ShaderPass", create<ShaderPassNode>, true, true, 3, {1, 2, -1}, "program width height", nullptr, nullptr},
    {"Round", create<RoundNode>, false, false, -1, {-1, -1, -1}, "value", nullptr, nullptr},
    {"FrameCounter", create<FrameCounterNode>, false, false, -1, {-1, -1, -1}, "", nullptr, nullptr},
    {"AttachmentTexture", create<AttachmentTextureNode>, true, false, -1, {-1, -1, -1}, "attachment", "framebuffer",
     nullptr},
    {"Handle", create<HandleNode>, false, false, -1, {-1, -1, -1}, "name", nullptr, nullptr},
    {"VolumeTexture", create<VolumeTextureNode>, true, false, -1, {-1, -1, -1}, "width height depth", nullptr, nullptr},
    {"IntToFloat", create<IntToFloatNode>, false, false, -1, {-1, -1, -1}, "value", nullptr, nullptr},
    {"Loop", create<LoopNode>, false, false, -1, {-1, -1, -1}, "iterations value...", nullptr, nullptr},
    {"Modulo", create<ModuloNode>, false, false, -1, {-1, -1, -1}, "a b", nullptr, nullptr},
    {"Multiply", create<MultiplyNode>, false, false, -1, {-1, -1, -1}, "a b", nullptr, nullptr},
    {"Select", create<SelectNode>, false, false, -1, {-1, -1, -1}, "groups selected value...", nullptr, nullptr},
    {"Camera", create<CameraNode>, false, false, -1, {-1, -1, -1},
     "pos.x pos.y pos.z dir.x dir.y dir.z up.x up.y up.z fov", nullptr, nullptr},
    {"Scopes", create<ScopesNode>, true, true, 4, {1, 2, 3}, "program unused unused points", nullptr, nullptr},
    {"BeatClock", create<BeatClockNode>, false, false, -1, {-1, -1, -1}, "", nullptr, nullptr},
    {"Animation", create<AnimationNode>, false, false, -1, {-1, -1, -1}, "time loop", nullptr, nullptr},
};

}  // namespace vantrel
