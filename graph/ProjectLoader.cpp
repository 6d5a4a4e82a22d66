/*
 * Fills a DemoGraph from four project streams: the header, then each node section for all nodes,
 * then each animation node's block, then the caption strings. StreamReader keeps one cursor per
 * stream and sends each read to the stream that the current Field names, so setField must come
 * before each section. In checked mode every read and count is bounded, and the first fault
 * records a message and sets a failure flag that every later read sees. The nodes are created
 * first because every later section loops over them and over their input counts.
 */
#include "graph/ProjectLoader.h"

#include <cstdarg>
#include <cstdio>

#include "graph/AnimationNode.h"
#include "graph/DemoGraph.h"
#include "graph/ProjectStreamFormat.h"

namespace vantrel {

namespace {

using projectstream::Field;
using projectstream::Stream;
using projectstream::fieldInfo;
using projectstream::loadIndex;

// Reads the four streams in order, each field from its own stream. In checked mode every
// read is bounded and a fault stops the load with a message; in trusted mode the reads
// are plain.
class StreamReader {
public:
    // error may be null; a fault then only sets the flag.
    StreamReader(const ProjectStreams& streams, bool checked, std::string* error)
        : s_(streams), checked_(checked), error_(error) {}

    bool failed() const { return failed_; }
    bool checked() const { return checked_; }
    void setField(Field field) { field_ = field; }

    // The next element of the field's stream: shorts and bytes as signed values, floats
    // and words as stored.
    int32_t value() { return value(fieldInfo(field_).stream); }
    // Raw element bits without sign extension, used for floats and key flags.
    uint32_t bits() { return element(fieldInfo(field_).stream); }
    float number() { return asFloat(bits()); }
    int32_t value(Stream stream) {
        const uint32_t e = element(stream);
        // Shorts and bytes are sign-extended: the short 0xFFFF reads as -1, and the byte 0xD1
        // reads as -47.
        if (stream == Stream::Shorts) return static_cast<int16_t>(e);
        if (stream == Stream::Bytes) return static_cast<int8_t>(e);
        return static_cast<int32_t>(e);
    }
    uint32_t element(Stream stream) {
        switch (stream) {
        case Stream::Floats:
            // After a fault has returns false, so every later read yields 0 and leaves its cursor
            // where it is.
            if (checked_ && !has(floatPos_, s_.floatCount, 1, stream)) return 0;
            return s_.floats[floatPos_++];
        case Stream::Shorts:
            if (checked_ && !has(shortPos_, s_.shortCount, 1, stream)) return 0;
            return s_.shorts[shortPos_++];
        case Stream::Words:
            if (checked_ && !has(wordPos_, s_.wordCount, 1, stream)) return 0;
            return s_.words[wordPos_++];
        case Stream::Bytes:
            if (checked_ && !has(bytePos_, s_.byteCount, 1, stream)) return 0;
            return s_.bytes[bytePos_++];
        }
        // Reached only for a value outside the four streams.
        return 0;
    }
    // The NUL-terminated string at the byte cursor, which moves past the NUL.
    const char* string() {
        // The pointer is taken before the scan, so it points at the string's first byte inside the
        // stream; callers keep this pointer, not a copy.
        const char* text = reinterpret_cast<const char*>(s_.bytes + bytePos_);
        if (checked_) {
            uint32_t end = bytePos_;
            while (end < s_.byteCount && s_.bytes[end] != 0) ++end;
            // Running to byteCount without a NUL means the string would pass the end of the
            // stream.
            if (end == s_.byteCount) {
                fail("%s ends inside a string while reading %s", name(Stream::Bytes), fieldName());
                return nullptr;
            }
            bytePos_ = end + 1;
            return text;
        }
        while (s_.bytes[bytePos_] != 0) ++bytePos_;
        // Steps over the NUL so the next string starts after it.
        ++bytePos_;
        return text;
    }

    // Checked mode: at least n more elements must follow in the byte or float stream,
    // tested before records are made for them.
    bool bytesAhead(uint64_t n) { return has(bytePos_, s_.byteCount, n, Stream::Bytes); }
    bool floatsAhead(uint64_t n) { return has(floatPos_, s_.floatCount, n, Stream::Floats); }

    // Checked mode: a field value out of its range.
    bool require(bool condition, const char* what, int64_t value) {
        // Returns the condition, so callers can chain it as checked && !require(...); the message
        // is kept only when no earlier fault set one.
        if (!condition) fail("%s %lld out of range in %s", what, static_cast<long long>(value), fieldName());
        return condition;
    }
    void fail(const char* format, ...) {
        // Only the first fault's message is stored, so the error names the first thing that went
        // wrong.
        if (failed_) return;
        failed_ = true;
        char text[256];
        va_list args;
        va_start(args, format);
        // Messages longer than 255 characters are cut short by vsnprintf.
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        if (error_) *error_ = text;
    }

    // Every stream must be read to its exact end; they are tested in the order floats, shorts,
    // words, bytes, and the first with entries left names the failure.
    bool leftOver() {
        const struct {
            uint32_t pos, count;
            Stream stream;
        } streams[] = {{floatPos_, s_.floatCount, Stream::Floats},
                       {shortPos_, s_.shortCount, Stream::Shorts},
                       {wordPos_, s_.wordCount, Stream::Words},
                       {bytePos_, s_.byteCount, Stream::Bytes}};
        for (const auto& stream : streams) {
            if (stream.pos != stream.count) {
                fail("%s has %u entries left over after the caption strings", name(stream.stream),
                     stream.count - stream.pos);
                return true;
            }
        }
        return false;
    }

private:
    static const char* name(Stream stream) { return projectstream::StreamFileNames[static_cast<int>(stream)]; }
    const char* fieldName() const { return fieldInfo(field_).name; }

    bool has(uint32_t pos, uint32_t count, uint64_t n, Stream stream) {
        if (failed_) return false;
        // pos is widened to 64 bits to meet n, so a large n cannot wrap the sum past count.
        if (pos + n <= count) return true;
        fail("%s ends after %u entries while reading %s", name(stream), count, fieldName());
        return false;
    }

    const ProjectStreams& s_;
    bool checked_;
    std::string* error_;
    bool failed_ = false;
    // Matches the first field that load reads.
    Field field_ = Field::EndTime;
    uint32_t floatPos_ = 0, shortPos_ = 0, wordPos_ = 0, bytePos_ = 0;
};

// Reads one animation node's block section by section, appending new clips to the node: every
// clip's start, then every clip's length, and so on. The counts read first size the arrays that
// every later section loops over, so the sections must stay in stored order. In trusted mode no
// fault is ever raised, so the result is always true.
bool readAnimationBlock(StreamReader& in, AnimationNode& node) {
    const bool checked = in.checked();
    in.setField(Field::ClipCount);
    const int32_t clipCount = in.value();
    if (checked && !in.require(clipCount >= 0, "clip count", clipCount)) return false;
    // Catches a read fault on the count itself.
    if (in.failed()) return false;
    const AnimationClip emptyClip;
    for (int32_t c = 0; c < clipCount; ++c) node.clips.push(emptyClip);
    GrowableArray<AnimationClip>& clips = node.clips;
    // Clips are appended after any the node already has; first is the index of the first new clip.
    const int32_t first = clips.size() - clipCount;

    in.setField(Field::ClipStarts);
    for (int32_t c = 0; c < clipCount; ++c) clips[first + c].start = in.number();
    in.setField(Field::ClipLengths);
    for (int32_t c = 0; c < clipCount; ++c) clips[first + c].length = in.number();
    in.setField(Field::ClipInterpolations);
    for (int32_t c = 0; c < clipCount; ++c) clips[first + c].interpolation = in.value();
    in.setField(Field::ClipBlendModes);
    for (int32_t c = 0; c < clipCount; ++c) clips[first + c].blendMode = in.value();
    in.setField(Field::ClipChannelCounts);
    const AnimationChannel emptyChannel;
    uint64_t channelTotal = 0;
    for (int32_t c = 0; c < clipCount; ++c) {
        const int32_t channelCount = in.value();
        if (checked) {
            // Target, dimension and key count: three bytes per channel must follow.
            channelTotal += static_cast<uint64_t>(channelCount < 0 ? 0 : channelCount);
            if (!in.require(channelCount >= 0, "channel count", channelCount) || !in.bytesAhead(3 * channelTotal))
                return false;
        }
        // In trusted mode a negative count pushes nothing.
        for (int32_t k = 0; k < channelCount; ++k) clips[first + c].channels.push(emptyChannel);
    }
    if (in.failed()) return false;

    in.setField(Field::ChannelTargets);
    for (int32_t c = 0; c < clipCount; ++c) {
        GrowableArray<AnimationChannel>& channels = clips[first + c].channels;
        // The loop runs over the channels pushed above, so each clip's channel count decides how
        // many targets are read.
        for (int32_t k = 0; k < channels.size(); ++k) {
            channels[k].target = in.value();
            if (checked && !in.require(channels[k].target >= 0, "channel target", channels[k].target)) return false;
        }
    }
    in.setField(Field::ChannelDimensions);
    for (int32_t c = 0; c < clipCount; ++c) {
        GrowableArray<AnimationChannel>& channels = clips[first + c].channels;
        for (int32_t k = 0; k < channels.size(); ++k) channels[k].dimension = in.value();
    }
    in.setField(Field::KeyCounts);
    const AnimationKey emptyKey;
    uint64_t keyTotal = 0;
    for (int32_t c = 0; c < clipCount; ++c) {
        GrowableArray<AnimationChannel>& channels = clips[first + c].channels;
        for (int32_t k = 0; k < channels.size(); ++k) {
            const int32_t keyCount = in.value();
            if (checked) {
                // One key time per key must follow.
                keyTotal += static_cast<uint64_t>(keyCount < 0 ? 0 : keyCount);
                if (!in.require(keyCount >= 0, "key count", keyCount) || !in.floatsAhead(keyTotal)) return false;
            }
            // In trusted mode a negative key count pushes no keys.
            for (int32_t i = 0; i < keyCount; ++i) channels[k].keys.push(emptyKey);
        }
    }
    in.setField(Field::KeyTimes);
    for (int32_t c = 0; c < clipCount; ++c) {
        GrowableArray<AnimationChannel>& channels = clips[first + c].channels;
        for (int32_t k = 0; k < channels.size(); ++k) {
            for (int32_t i = 0; i < channels[k].keys.size(); ++i) channels[k].keys[i].time = in.number();
        }
    }
    in.setField(Field::KeyFlags);
    for (int32_t c = 0; c < clipCount; ++c) {
        GrowableArray<AnimationChannel>& channels = clips[first + c].channels;
        for (int32_t k = 0; k < channels.size(); ++k) {
            // Stored unchanged in the low byte: 209 stays 209.
            for (int32_t i = 0; i < channels[k].keys.size(); ++i) channels[k].keys[i].flags = in.bits();
        }
    }
    in.setField(Field::KeyValues);
    for (int32_t c = 0; c < clipCount; ++c) {
        GrowableArray<AnimationChannel>& channels = clips[first + c].channels;
        for (int32_t k = 0; k < channels.size(); ++k) {
            for (int32_t i = 0; i < channels[k].keys.size(); ++i) {
                // A channel with dimension 0 or less reads no values for its keys.
                for (int32_t j = 0; j < channels[k].dimension; ++j) channels[k].keys[i].values.push(in.number());
            }
        }
    }
    // Faults in sections without prechecks still show here, because element sets the flag.
    return !in.failed();
}

// Shared body of both entry points; checked turns on the bounds checks and error messages.
bool load(DemoGraph& graph, const ProjectStreams& streams, CaptionFontHook createCaptionFont, bool checked,
          std::string* error) {
    StreamReader in(streams, checked, error);

    in.setField(Field::EndTime);
    graph.EndTime = in.number();
    in.setField(Field::NodeCount);
    const int32_t n = in.value();
    in.setField(Field::OutputNode);
    graph.OutputNodeIndex = in.value();
    // A failed header read stops the load before n is used.
    if (in.failed()) return false;
    if (checked && !in.require(n >= 0, "node count", n)) return false;

    // 1: types; the nodes are created in order.
    in.setField(Field::NodeTypes);
    // One type byte per node, tested once before any node is created.
    if (checked && !in.bytesAhead(static_cast<uint64_t>(n))) return false;
    // Equals the node count before loading, which is 0 for an empty graph.
    const int32_t first = graph.nodes.size();
    for (int32_t i = 0; i < n; ++i) {
        const int32_t type = in.value();
        if (checked) {
            if (!in.require(type >= 0 && type < NodeTypeCount, "node type", type)) return false;
            // A false result from addNode is reported as out of memory.
            if (!graph.addNode(type)) {
                in.fail("out of memory while creating node %d", i);
                return false;
            }
        } else {
            // In trusted mode the result is ignored.
            graph.addNode(type);
        }
    }
    // nodes[i] is this project's i-th node.
    Node** nodes = graph.nodes.data() + first;

    // 2: loop controllers.
    in.setField(Field::LoopControllers);
    for (int32_t i = 0; i < n; ++i) {
        // Stored 0 loads as -1 (no controller); stored 5 loads as node 4.
        nodes[i]->loopController = loadIndex(in.value());
        if (checked && !in.require(nodes[i]->loopController >= -1 && nodes[i]->loopController < n, "loop controller",
                                   nodes[i]->loopController))
            return false;
    }
    // 3, 4: input and output counts.
    in.setField(Field::InputCounts);
    for (int32_t i = 0; i < n; ++i) {
        nodes[i]->inputCount = in.value();
        // The limit of 1024 keeps every per-input loop inside the inputs, inputCache and outputs
        // arrays.
        if (checked && !in.require(nodes[i]->inputCount >= 0 && nodes[i]->inputCount <= MaxNodeSlots, "input count",
                                   nodes[i]->inputCount))
            return false;
    }
    in.setField(Field::OutputCounts);
    for (int32_t i = 0; i < n; ++i) {
        nodes[i]->outputCount = in.value();
        // A signed byte allows at most 127, which is well inside the 1024 output slots.
        if (checked && !in.require(nodes[i]->outputCount >= 0, "output count", nodes[i]->outputCount)) return false;
    }
    // 5, 6: kinds.
    in.setField(Field::InputKinds);
    for (int32_t i = 0; i < n; ++i) {
        // The counts from step 3 decide how many kinds each node reads.
        for (int32_t k = 0; k < nodes[i]->inputCount; ++k) nodes[i]->inputs[k].kind = in.value();
    }
    in.setField(Field::OutputKinds);
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t k = 0; k < nodes[i]->outputCount; ++k) nodes[i]->outputs[k].kind = in.value();
    }
    // 7: sources.
    in.setField(Field::InputSources);
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t k = 0; k < nodes[i]->inputCount; ++k) {
            // SystemSource is stored as -31336; loadIndex turns it into -31337.
            const int32_t source = loadIndex(in.value());
            nodes[i]->inputs[k].source = source;
            if (checked && !in.require(source == Unlinked || source == SystemSource || (source >= 0 && source < n),
                                       "input source", source))
                return false;
        }
    }
    // 8: one pass-through entry per input, landing in output k's slot whatever the
    // output count.
    in.setField(Field::PassThroughs);
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t k = 0; k < nodes[i]->inputCount; ++k) {
            const int32_t input = loadIndex(in.value());
            // Because inputCount is at most 1024, index k stays inside the outputs array even when
            // it is past outputCount.
            nodes[i]->outputs[k].passThrough = input;
            if (checked && !in.require(input >= -1 && input < MaxNodeSlots, "pass-through input", input)) return false;
        }
    }
    // 9: values; unlinked non-integers from the float stream, the rest from the words.
    in.setField(Field::InputValues);
    for (int32_t i = 0; i < n; ++i) {
        Node* node = nodes[i];
        for (int32_t k = 0; k < node->inputCount; ++k) {
            InputSlot& slot = node->inputs[k];
            // Unlinked integers, system selectors and linked inputs take their bits from the words
            // stream; for a linked input these bits are the source output index.
            if (slot.kind != KindInteger && slot.source == Unlinked) {
                slot.value = in.element(Stream::Floats);
            } else {
                slot.value = in.element(Stream::Words);
                // Keeps outputs[slot.value] inside the source node's array when inputValue follows
                // the link.
                if (checked && slot.source >= 0 && !in.require(slot.value < MaxNodeSlots, "source output index", slot.value))
                    return false;
            }
        }
    }
    // Stops on read faults from the value loop, where require did not run.
    if (in.failed()) return false;

    for (int32_t i = 0; i < n; ++i) {
        if (nodes[i]->type != NodeType::Animation) continue;
        // In trusted mode the result is ignored and loading continues with the next node.
        if (!readAnimationBlock(in, *static_cast<AnimationNode*>(nodes[i])) && checked) return false;
    }

    if (createCaptionFont) createCaptionFont(graph);

    in.setField(Field::CaptionStrings);
    for (int32_t i = 0; i < n; ++i) {
        // Only types with an assignText hook read a string, one each, so the strings match the
        // caption nodes in node order.
        const auto assignText = graph.nodeTypes[static_cast<int32_t>(nodes[i]->type)].assignText;
        if (!assignText) continue;
        const char* text = in.string();
        // string returns null on a fault, so that case must be caught before the text is assigned.
        if (in.failed()) return false;
        assignText(nodes[i], text);
    }
    // Trailing data is rejected only in checked mode.
    if (checked && in.leftOver()) return false;
    return !in.failed();
}

}  // namespace

void loadProject(DemoGraph& graph, const ProjectStreams& streams, CaptionFontHook createCaptionFont) {
    // No error text is kept, and the result is dropped.
    load(graph, streams, createCaptionFont, false, nullptr);
}

bool loadProjectChecked(DemoGraph& graph, const ProjectStreams& streams, CaptionFontHook createCaptionFont,
                        std::string& error) {
    // error receives the first fault's message and is left unchanged on success.
    return load(graph, streams, createCaptionFont, true, &error);
}

}  // namespace vantrel
