#include "tools/project/ProjectWriter.h"

#include <cstring>

#include "graph/AnimationNode.h"
#include "graph/DemoGraph.h"
#include "render/CaptionNode.h"

namespace vantrel {

namespace {

uint32_t bitsOf(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// Fields that may be -1 are stored plus one.
uint16_t shifted(int32_t index) {
    return static_cast<uint16_t>(index + 1);
}

void writeAnimationBlock(StreamSet& out, const AnimationNode& node) {
    const auto& clips = node.clips;
    out.shorts.push_back(static_cast<uint16_t>(clips.size()));
    for (int32_t c = 0; c < clips.size(); ++c) out.floats.push_back(bitsOf(clips[c].start));
    for (int32_t c = 0; c < clips.size(); ++c) out.floats.push_back(bitsOf(clips[c].length));
    for (int32_t c = 0; c < clips.size(); ++c) out.bytes.push_back(static_cast<uint8_t>(clips[c].interpolation));
    for (int32_t c = 0; c < clips.size(); ++c) out.bytes.push_back(static_cast<uint8_t>(clips[c].blendMode));
    for (int32_t c = 0; c < clips.size(); ++c) out.shorts.push_back(static_cast<uint16_t>(clips[c].channels.size()));
    auto eachChannel = [&](auto&& visit) {
        for (int32_t c = 0; c < clips.size(); ++c) {
            for (int32_t k = 0; k < clips[c].channels.size(); ++k) visit(clips[c].channels[k]);
        }
    };
    eachChannel([&](const AnimationChannel& ch) { out.bytes.push_back(static_cast<uint8_t>(ch.target)); });
    eachChannel([&](const AnimationChannel& ch) { out.bytes.push_back(static_cast<uint8_t>(ch.dimension)); });
    eachChannel([&](const AnimationChannel& ch) { out.bytes.push_back(static_cast<uint8_t>(ch.keys.size())); });
    eachChannel([&](const AnimationChannel& ch) {
        for (int32_t i = 0; i < ch.keys.size(); ++i) out.floats.push_back(bitsOf(ch.keys[i].time));
    });
    eachChannel([&](const AnimationChannel& ch) {
        for (int32_t i = 0; i < ch.keys.size(); ++i) out.bytes.push_back(static_cast<uint8_t>(ch.keys[i].flags));
    });
    eachChannel([&](const AnimationChannel& ch) {
        for (int32_t i = 0; i < ch.keys.size(); ++i) {
            for (int32_t j = 0; j < ch.dimension; ++j) out.floats.push_back(bitsOf(ch.keys[i].values[j]));
        }
    });
}

}  // namespace

StreamSet writeProjectStreams(const DemoGraph& graph) {
    StreamSet out;
    const int32_t n = graph.nodes.size();
    const Node* const* nodes = graph.nodes.data();

    out.floats.push_back(bitsOf(graph.EndTime));
    out.shorts.push_back(static_cast<uint16_t>(n));
    out.shorts.push_back(static_cast<uint16_t>(graph.OutputNodeIndex));

    for (int32_t i = 0; i < n; ++i) out.bytes.push_back(static_cast<uint8_t>(nodes[i]->type));
    for (int32_t i = 0; i < n; ++i) out.shorts.push_back(shifted(nodes[i]->loopController));
    for (int32_t i = 0; i < n; ++i) out.shorts.push_back(static_cast<uint16_t>(nodes[i]->inputCount));
    for (int32_t i = 0; i < n; ++i) out.bytes.push_back(static_cast<uint8_t>(nodes[i]->outputCount));
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t k = 0; k < nodes[i]->inputCount; ++k) out.bytes.push_back(static_cast<uint8_t>(nodes[i]->inputs[k].kind));
    }
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t k = 0; k < nodes[i]->outputCount; ++k) out.bytes.push_back(static_cast<uint8_t>(nodes[i]->outputs[k].kind));
    }
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t k = 0; k < nodes[i]->inputCount; ++k) out.shorts.push_back(shifted(nodes[i]->inputs[k].source));
    }
    // One pass-through entry per input, for the output of the same index.
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t k = 0; k < nodes[i]->inputCount; ++k) out.shorts.push_back(shifted(nodes[i]->outputs[k].passThrough));
    }
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t k = 0; k < nodes[i]->inputCount; ++k) {
            const InputSlot& slot = nodes[i]->inputs[k];
            if (slot.kind != KindInteger && slot.source == Unlinked) {
                out.floats.push_back(slot.value);
            } else {
                out.words.push_back(slot.value);
            }
        }
    }
    for (int32_t i = 0; i < n; ++i) {
        if (nodes[i]->type == NodeType::Animation) writeAnimationBlock(out, *static_cast<const AnimationNode*>(nodes[i]));
    }
    for (int32_t i = 0; i < n; ++i) {
        if (nodes[i]->type != NodeType::Caption) continue;
        const char* text = static_cast<const CaptionNode*>(nodes[i])->text;
        if (text) out.bytes.insert(out.bytes.end(), text, text + std::strlen(text));
        out.bytes.push_back(0);
    }
    return out;
}

}  // namespace vantrel
