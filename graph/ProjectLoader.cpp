#include "graph/ProjectLoader.h"

#include <cstdarg>
#include <cstdio>

#include "graph/AnimationNode.h"
#include "graph/DemoGraph.h"

namespace vantrel {

namespace {

// Stored index of a field that may be -1: plus one, so SystemSource is -31336.
int32_t unshift(int32_t stored) {
    return stored - 1;
}

// Reads the four streams in order. In checked mode every read is bounded and a fault
// stops the load with a message; in trusted mode the reads are plain.
class StreamReader {
public:
    StreamReader(const ProjectStreams& streams, bool checked, std::string* error)
        : s_(streams), checked_(checked), error_(error) {}

    bool failed() const { return failed_; }
    bool checked() const { return checked_; }
    void setField(const char* field) { field_ = field; }

    uint32_t floatBits() {
        if (checked_ && !has(floatPos_, s_.floatCount, 1, "floats.bin")) return 0;
        return s_.floats[floatPos_++];
    }
    int32_t shortValue() {
        if (checked_ && !has(shortPos_, s_.shortCount, 1, "shorts.bin")) return 0;
        return static_cast<int16_t>(s_.shorts[shortPos_++]);
    }
    uint32_t word() {
        if (checked_ && !has(wordPos_, s_.wordCount, 1, "words.bin")) return 0;
        return s_.words[wordPos_++];
    }
    int32_t byteValue() { return static_cast<int8_t>(rawByte()); }
    uint8_t rawByte() {
        if (checked_ && !has(bytePos_, s_.byteCount, 1, "bytes.bin")) return 0;
        return s_.bytes[bytePos_++];
    }
    // The NUL-terminated string at the byte cursor, which moves past the NUL.
    const char* string() {
        const char* text = reinterpret_cast<const char*>(s_.bytes + bytePos_);
        if (checked_) {
            uint32_t end = bytePos_;
            while (end < s_.byteCount && s_.bytes[end] != 0) ++end;
            if (end == s_.byteCount) {
                fail("bytes.bin ends inside a string while reading %s", field_);
                return nullptr;
            }
            bytePos_ = end + 1;
            return text;
        }
        while (s_.bytes[bytePos_] != 0) ++bytePos_;
        ++bytePos_;
        return text;
    }

    // Checked mode: at least n more elements must follow in the byte or float stream,
    // tested before records are made for them.
    bool bytesAhead(uint64_t n) { return has(bytePos_, s_.byteCount, n, "bytes.bin"); }
    bool floatsAhead(uint64_t n) { return has(floatPos_, s_.floatCount, n, "floats.bin"); }

    // Checked mode: a field value out of its range.
    bool require(bool condition, const char* what, int64_t value) {
        if (!condition) fail("%s %lld out of range in %s", what, static_cast<long long>(value), field_);
        return condition;
    }
    void fail(const char* format, ...) {
        if (failed_) return;
        failed_ = true;
        char text[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        if (error_) *error_ = text;
    }

    bool leftOver() {
        const struct {
            uint32_t pos, count;
            const char* name;
        } streams[] = {{floatPos_, s_.floatCount, "floats.bin"},
                       {shortPos_, s_.shortCount, "shorts.bin"},
                       {wordPos_, s_.wordCount, "words.bin"},
                       {bytePos_, s_.byteCount, "bytes.bin"}};
        for (const auto& stream : streams) {
            if (stream.pos != stream.count) {
                fail("%s has %u entries left over after the caption strings", stream.name, stream.count - stream.pos);
                return true;
            }
        }
        return false;
    }

private:
    bool has(uint32_t pos, uint32_t count, uint64_t n, const char* stream) {
        if (failed_) return false;
        if (pos + n <= count) return true;
        fail("%s ends after %u entries while reading %s", stream, count, field_);
        return false;
    }

    const ProjectStreams& s_;
    bool checked_;
    std::string* error_;
    bool failed_ = false;
    const char* field_ = "the header";
    uint32_t floatPos_ = 0, shortPos_ = 0, wordPos_ = 0, bytePos_ = 0;
};

bool readAnimationBlock(StreamReader& in, AnimationNode& node) {
    const bool checked = in.checked();
    in.setField("animation clip count");
    const int32_t clipCount = in.shortValue();
    if (checked && !in.require(clipCount >= 0, "clip count", clipCount)) return false;
    if (in.failed()) return false;
    const AnimationClip emptyClip;
    for (int32_t c = 0; c < clipCount; ++c) node.clips.push(emptyClip);
    GrowableArray<AnimationClip>& clips = node.clips;
    const int32_t first = clips.size() - clipCount;

    in.setField("clip starts");
    for (int32_t c = 0; c < clipCount; ++c) clips[first + c].start = asFloat(in.floatBits());
    in.setField("clip lengths");
    for (int32_t c = 0; c < clipCount; ++c) clips[first + c].length = asFloat(in.floatBits());
    in.setField("clip interpolations");
    for (int32_t c = 0; c < clipCount; ++c) clips[first + c].interpolation = in.byteValue();
    in.setField("clip blend modes");
    for (int32_t c = 0; c < clipCount; ++c) clips[first + c].blendMode = in.byteValue();
    in.setField("clip channel counts");
    const AnimationChannel emptyChannel;
    uint64_t channelTotal = 0;
    for (int32_t c = 0; c < clipCount; ++c) {
        const int32_t channelCount = in.shortValue();
        if (checked) {
            // Target, dimension and key count: three bytes per channel must follow.
            channelTotal += static_cast<uint64_t>(channelCount < 0 ? 0 : channelCount);
            if (!in.require(channelCount >= 0, "channel count", channelCount) || !in.bytesAhead(3 * channelTotal))
                return false;
        }
        for (int32_t k = 0; k < channelCount; ++k) clips[first + c].channels.push(emptyChannel);
    }
    if (in.failed()) return false;

    in.setField("channel targets");
    for (int32_t c = 0; c < clipCount; ++c) {
        GrowableArray<AnimationChannel>& channels = clips[first + c].channels;
        for (int32_t k = 0; k < channels.size(); ++k) {
            channels[k].target = in.byteValue();
            if (checked && !in.require(channels[k].target >= 0, "channel target", channels[k].target)) return false;
        }
    }
    in.setField("channel dimensions");
    for (int32_t c = 0; c < clipCount; ++c) {
        GrowableArray<AnimationChannel>& channels = clips[first + c].channels;
        for (int32_t k = 0; k < channels.size(); ++k) channels[k].dimension = in.byteValue();
    }
    in.setField("key counts");
    const AnimationKey emptyKey;
    uint64_t keyTotal = 0;
    for (int32_t c = 0; c < clipCount; ++c) {
        GrowableArray<AnimationChannel>& channels = clips[first + c].channels;
        for (int32_t k = 0; k < channels.size(); ++k) {
            const int32_t keyCount = in.byteValue();
            if (checked) {
                // One key time per key must follow.
                keyTotal += static_cast<uint64_t>(keyCount < 0 ? 0 : keyCount);
                if (!in.require(keyCount >= 0, "key count", keyCount) || !in.floatsAhead(keyTotal)) return false;
            }
            for (int32_t i = 0; i < keyCount; ++i) channels[k].keys.push(emptyKey);
        }
    }
    in.setField("key times");
    for (int32_t c = 0; c < clipCount; ++c) {
        GrowableArray<AnimationChannel>& channels = clips[first + c].channels;
        for (int32_t k = 0; k < channels.size(); ++k) {
            for (int32_t i = 0; i < channels[k].keys.size(); ++i) channels[k].keys[i].time = asFloat(in.floatBits());
        }
    }
    in.setField("key flags");
    for (int32_t c = 0; c < clipCount; ++c) {
        GrowableArray<AnimationChannel>& channels = clips[first + c].channels;
        for (int32_t k = 0; k < channels.size(); ++k) {
            // Stored unchanged in the low byte: 209 stays 209.
            for (int32_t i = 0; i < channels[k].keys.size(); ++i) channels[k].keys[i].flags = in.rawByte();
        }
    }
    in.setField("key values");
    for (int32_t c = 0; c < clipCount; ++c) {
        GrowableArray<AnimationChannel>& channels = clips[first + c].channels;
        for (int32_t k = 0; k < channels.size(); ++k) {
            for (int32_t i = 0; i < channels[k].keys.size(); ++i) {
                for (int32_t j = 0; j < channels[k].dimension; ++j) channels[k].keys[i].values.push(asFloat(in.floatBits()));
            }
        }
    }
    return !in.failed();
}

bool load(DemoGraph& graph, const ProjectStreams& streams, CaptionFontHook createCaptionFont, bool checked,
          std::string* error) {
    StreamReader in(streams, checked, error);

    in.setField("the end time");
    graph.EndTime = asFloat(in.floatBits());
    in.setField("the node count");
    const int32_t n = in.shortValue();
    in.setField("the output node");
    graph.OutputNodeIndex = in.shortValue();
    if (in.failed()) return false;
    if (checked && !in.require(n >= 0, "node count", n)) return false;

    // 1: types; the nodes are created in order.
    in.setField("node types");
    if (checked && !in.bytesAhead(static_cast<uint64_t>(n))) return false;
    const int32_t first = graph.nodes.size();
    for (int32_t i = 0; i < n; ++i) {
        const int32_t type = in.byteValue();
        if (checked) {
            if (!in.require(type >= 0 && type < NodeTypeCount, "node type", type)) return false;
            if (!graph.addNode(type)) {
                in.fail("out of memory while creating node %d", i);
                return false;
            }
        } else {
            graph.addNode(type);
        }
    }
    Node** nodes = graph.nodes.data() + first;

    // 2: loop controllers.
    in.setField("loop controllers");
    for (int32_t i = 0; i < n; ++i) {
        nodes[i]->loopController = unshift(in.shortValue());
        if (checked && !in.require(nodes[i]->loopController >= -1 && nodes[i]->loopController < n, "loop controller",
                                   nodes[i]->loopController))
            return false;
    }
    // 3, 4: input and output counts.
    in.setField("input counts");
    for (int32_t i = 0; i < n; ++i) {
        nodes[i]->inputCount = in.shortValue();
        if (checked && !in.require(nodes[i]->inputCount >= 0 && nodes[i]->inputCount <= MaxNodeSlots, "input count",
                                   nodes[i]->inputCount))
            return false;
    }
    in.setField("output counts");
    for (int32_t i = 0; i < n; ++i) {
        nodes[i]->outputCount = in.byteValue();
        if (checked && !in.require(nodes[i]->outputCount >= 0, "output count", nodes[i]->outputCount)) return false;
    }
    // 5, 6: kinds.
    in.setField("input kinds");
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t k = 0; k < nodes[i]->inputCount; ++k) nodes[i]->inputs[k].kind = in.byteValue();
    }
    in.setField("output kinds");
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t k = 0; k < nodes[i]->outputCount; ++k) nodes[i]->outputs[k].kind = in.byteValue();
    }
    // 7: sources.
    in.setField("input sources");
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t k = 0; k < nodes[i]->inputCount; ++k) {
            const int32_t source = unshift(in.shortValue());
            nodes[i]->inputs[k].source = source;
            if (checked && !in.require(source == Unlinked || source == SystemSource || (source >= 0 && source < n),
                                       "input source", source))
                return false;
        }
    }
    // 8: one pass-through entry per input, landing in output k's slot whatever the
    // output count.
    in.setField("pass-through entries");
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t k = 0; k < nodes[i]->inputCount; ++k) {
            const int32_t input = unshift(in.shortValue());
            nodes[i]->outputs[k].passThrough = input;
            if (checked && !in.require(input >= -1 && input < MaxNodeSlots, "pass-through input", input)) return false;
        }
    }
    // 9: values; unlinked non-integers from the float stream, the rest from the words.
    in.setField("input values");
    for (int32_t i = 0; i < n; ++i) {
        Node* node = nodes[i];
        for (int32_t k = 0; k < node->inputCount; ++k) {
            InputSlot& slot = node->inputs[k];
            if (slot.kind != KindInteger && slot.source == Unlinked) {
                slot.value = in.floatBits();
            } else {
                slot.value = in.word();
                if (checked && slot.source >= 0 && !in.require(slot.value < MaxNodeSlots, "source output index", slot.value))
                    return false;
            }
        }
    }
    if (in.failed()) return false;

    for (int32_t i = 0; i < n; ++i) {
        if (nodes[i]->type != NodeType::Animation) continue;
        if (!readAnimationBlock(in, *static_cast<AnimationNode*>(nodes[i])) && checked) return false;
    }

    if (createCaptionFont) createCaptionFont(graph);

    in.setField("caption strings");
    for (int32_t i = 0; i < n; ++i) {
        const auto assignText = graph.nodeTypes[static_cast<int32_t>(nodes[i]->type)].assignText;
        if (!assignText) continue;
        const char* text = in.string();
        if (in.failed()) return false;
        assignText(nodes[i], text);
    }
    if (checked && in.leftOver()) return false;
    return !in.failed();
}

}  // namespace

void loadProject(DemoGraph& graph, const ProjectStreams& streams, CaptionFontHook createCaptionFont) {
    load(graph, streams, createCaptionFont, false, nullptr);
}

bool loadProjectChecked(DemoGraph& graph, const ProjectStreams& streams, CaptionFontHook createCaptionFont,
                        std::string& error) {
    return load(graph, streams, createCaptionFont, true, &error);
}

}  // namespace vantrel
