/*
 * Flattens a loaded graph into four streams (floats, shorts, words and bytes), where each value
 * goes to the stream that its Field names through `projectstream::fieldInfo`. Fields are written
 * column by column: first the graph header, then one run per node field over all nodes, then one
 * run per input field over all inputs, then the animation blocks and caption texts in node order.
 * Because no field carries its own length, a reader has to consume the streams in exactly this
 * order. Floats go in as raw bit patterns.
 */
#include "tools/project/ProjectWriter.h"

#include <cstring>

#include "graph/AnimationNode.h"
#include "graph/DemoGraph.h"
#include "graph/ProjectStreamFormat.h"
#include "render/CaptionNode.h"

namespace vantrel {

namespace {

using projectstream::Field;
using projectstream::Stream;
using projectstream::storeIndex;

uint32_t bitsOf(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// Appends one element of `field` to the field's stream.
void put(StreamSet& out, Field field, uint32_t element) {
    // Shorts and Bytes fields keep only the low 16 or 8 bits of `element`. For example, 70000 in a
    // Shorts field stores 4464.
    switch (projectstream::fieldInfo(field).stream) {
    case Stream::Floats: out.floats.push_back(element); break;
    case Stream::Shorts: out.shorts.push_back(static_cast<uint16_t>(element)); break;
    case Stream::Words: out.words.push_back(element); break;
    case Stream::Bytes: out.bytes.push_back(static_cast<uint8_t>(element)); break;
    }
}

void putNumber(StreamSet& out, Field field, float value) { put(out, field, bitsOf(value)); }

void writeAnimationBlock(StreamSet& out, const AnimationNode& node) {
    const auto& clips = node.clips;
    put(out, Field::ClipCount, static_cast<uint32_t>(clips.size()));
    // Each clip attribute is one run over every clip of the node. With two clips, the order is two
    // starts, two lengths, two interpolations and so on.
    for (int32_t c = 0; c < clips.size(); ++c) putNumber(out, Field::ClipStarts, clips[c].start);
    for (int32_t c = 0; c < clips.size(); ++c) putNumber(out, Field::ClipLengths, clips[c].length);
    for (int32_t c = 0; c < clips.size(); ++c) put(out, Field::ClipInterpolations, clips[c].interpolation);
    for (int32_t c = 0; c < clips.size(); ++c) put(out, Field::ClipBlendModes, clips[c].blendMode);
    for (int32_t c = 0; c < clips.size(); ++c) put(out, Field::ClipChannelCounts, clips[c].channels.size());
    // Visits channels in clip order, then channel order, so each per-channel field below is one
    // run across all clips of the node.
    auto eachChannel = [&](auto&& visit) {
        for (int32_t c = 0; c < clips.size(); ++c) {
            for (int32_t k = 0; k < clips[c].channels.size(); ++k) visit(clips[c].channels[k]);
        }
    };
    eachChannel([&](const AnimationChannel& ch) { put(out, Field::ChannelTargets, ch.target); });
    eachChannel([&](const AnimationChannel& ch) { put(out, Field::ChannelDimensions, ch.dimension); });
    eachChannel([&](const AnimationChannel& ch) { put(out, Field::KeyCounts, ch.keys.size()); });
    eachChannel([&](const AnimationChannel& ch) {
        for (int32_t i = 0; i < ch.keys.size(); ++i) putNumber(out, Field::KeyTimes, ch.keys[i].time);
    });
    eachChannel([&](const AnimationChannel& ch) {
        for (int32_t i = 0; i < ch.keys.size(); ++i) put(out, Field::KeyFlags, ch.keys[i].flags);
    });
    // Each key carries `dimension` values. A 3-dimensional channel with 4 keys adds 12 KeyValues.
    eachChannel([&](const AnimationChannel& ch) {
        for (int32_t i = 0; i < ch.keys.size(); ++i) {
            for (int32_t j = 0; j < ch.dimension; ++j) putNumber(out, Field::KeyValues, ch.keys[i].values[j]);
        }
    });
}

}  // namespace

// Node indices in the output are positions in `graph.nodes`. Every per-node and per-input run
// below follows that order.
StreamSet writeProjectStreams(const DemoGraph& graph) {
    StreamSet out;
    const int32_t n = graph.nodes.size();
    const Node* const* nodes = graph.nodes.data();
    auto eachNode = [&](auto&& visit) {
        for (int32_t i = 0; i < n; ++i) visit(*nodes[i]);
    };
    // Calls `visit` for each (node, input index) pair, covering node 0's inputs first, then node
    // 1's, and so on.
    auto eachInput = [&](auto&& visit) {
        for (int32_t i = 0; i < n; ++i) {
            for (int32_t k = 0; k < nodes[i]->inputCount; ++k) visit(*nodes[i], k);
        }
    };

    // The header is end time, node count and output node index, ahead of every per-node run.
    putNumber(out, Field::EndTime, graph.EndTime);
    put(out, Field::NodeCount, static_cast<uint32_t>(n));
    put(out, Field::OutputNode, static_cast<uint32_t>(graph.OutputNodeIndex));

    eachNode([&](const Node& node) { put(out, Field::NodeTypes, static_cast<uint32_t>(node.type)); });
    eachNode([&](const Node& node) { put(out, Field::LoopControllers, storeIndex(node.loopController)); });
    eachNode([&](const Node& node) { put(out, Field::InputCounts, static_cast<uint32_t>(node.inputCount)); });
    eachNode([&](const Node& node) { put(out, Field::OutputCounts, static_cast<uint32_t>(node.outputCount)); });
    eachInput([&](const Node& node, int32_t k) { put(out, Field::InputKinds, static_cast<uint32_t>(node.inputs[k].kind)); });
    eachNode([&](const Node& node) {
        for (int32_t k = 0; k < node.outputCount; ++k) put(out, Field::OutputKinds, static_cast<uint32_t>(node.outputs[k].kind));
    });
    eachInput([&](const Node& node, int32_t k) { put(out, Field::InputSources, storeIndex(node.inputs[k].source)); });
    eachInput([&](const Node& node, int32_t k) { put(out, Field::PassThroughs, storeIndex(node.outputs[k].passThrough)); });
    eachInput([&](const Node& node, int32_t k) {
        const InputSlot& slot = node.inputs[k];
        // Only an unlinked non-integer input goes through the InputValues field. Integer inputs
        // and linked inputs push their raw value straight onto the words stream, so a reader must
        // pick the stream by this same test.
        if (slot.kind != KindInteger && slot.source == Unlinked) {
            put(out, Field::InputValues, slot.value);  // the float stream
        } else {
            out.words.push_back(slot.value);  // integers and links: the words
        }
    });
    eachNode([&](const Node& node) {
        if (node.type == NodeType::Animation) writeAnimationBlock(out, static_cast<const AnimationNode&>(node));
    });
    eachNode([&](const Node& node) {
        // Each caption node adds its text plus a 0 terminator. A null `text` still adds the
        // terminator, so every caption node takes at least one byte.
        if (node.type != NodeType::Caption) return;
        const char* text = static_cast<const CaptionNode&>(node).text;
        if (text) out.bytes.insert(out.bytes.end(), text, text + std::strlen(text));
        out.bytes.push_back(0);
    });
    return out;
}

}  // namespace vantrel
