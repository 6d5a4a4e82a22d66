#pragma once
// The project stream layout: one description for the loader that reads it
// (graph/ProjectLoader.cpp) and the project tool that writes it
// (tools/project/ProjectWriter.cpp).
//
// Four little-endian streams, each read front to back by its own cursor. The header is the
// end time, the node count and the output node. Then each node section in turn holds its
// field for every node (or every input or output of every node), in node order; then the
// block of every animation node, its sections likewise over its clips, channels and keys;
// last the text of every caption node, NUL-terminated.
#include <cstdint>

namespace vantrel::projectstream {

// Shorts are read as signed 16-bit values and bytes as signed 8-bit values, except the
// key flags, which keep all eight bits. Floats are bit patterns.
enum class Stream : uint8_t { Floats, Shorts, Words, Bytes };
constexpr const char* StreamFileNames[4] = {"floats.bin", "shorts.bin", "words.bin", "bytes.bin"};

// Every field in stored order.
enum class Field : uint8_t {
    // The header.
    EndTime,
    NodeCount,
    OutputNode,
    // One per node.
    NodeTypes,
    LoopControllers,  // -1: none
    InputCounts,
    OutputCounts,
    // One per input, then one per output.
    InputKinds,
    OutputKinds,
    // One per input.
    InputSources,  // -1: unlinked
    PassThroughs,  // one per input, for the output of the same index; -1: none
    InputValues,   // unlinked non-integers in the floats, the rest in the words
    // An animation node's block: per clip, then per channel, then per key.
    ClipCount,
    ClipStarts,
    ClipLengths,
    ClipInterpolations,
    ClipBlendModes,
    ClipChannelCounts,
    ChannelTargets,
    ChannelDimensions,
    KeyCounts,
    KeyTimes,
    KeyFlags,
    KeyValues,  // dimension values per key
    CaptionStrings,
};

struct FieldInfo {
    const char* name;  // in the loader's messages
    Stream stream;
};

// By Field. Input values name the float stream, where the unlinked non-integers lie.
constexpr FieldInfo Fields[] = {
    {"the end time", Stream::Floats},
    {"the node count", Stream::Shorts},
    {"the output node", Stream::Shorts},
    {"node types", Stream::Bytes},
    {"loop controllers", Stream::Shorts},
    {"input counts", Stream::Shorts},
    {"output counts", Stream::Bytes},
    {"input kinds", Stream::Bytes},
    {"output kinds", Stream::Bytes},
    {"input sources", Stream::Shorts},
    {"pass-through entries", Stream::Shorts},
    {"input values", Stream::Floats},
    {"animation clip count", Stream::Shorts},
    {"clip starts", Stream::Floats},
    {"clip lengths", Stream::Floats},
    {"clip interpolations", Stream::Bytes},
    {"clip blend modes", Stream::Bytes},
    {"clip channel counts", Stream::Shorts},
    {"channel targets", Stream::Bytes},
    {"channel dimensions", Stream::Bytes},
    {"key counts", Stream::Bytes},
    {"key times", Stream::Floats},
    {"key flags", Stream::Bytes},
    {"key values", Stream::Floats},
    {"caption strings", Stream::Bytes},
};
static_assert(sizeof Fields / sizeof Fields[0] == static_cast<int>(Field::CaptionStrings) + 1);

constexpr const FieldInfo& fieldInfo(Field f) { return Fields[static_cast<int>(f)]; }

// Storage limits: counts and indices in signed 16-bit shorts (indices stored plus one),
// output counts and animation small integers in signed bytes.
constexpr int32_t MaxNodes = 32766;
constexpr int32_t MaxOutputs = 127;
constexpr int32_t MaxShort = 32767;

// Fields that may be -1 are stored plus one (so SystemSource is stored as -31336).
constexpr uint16_t storeIndex(int32_t index) { return static_cast<uint16_t>(index + 1); }
constexpr int32_t loadIndex(int32_t stored) { return stored - 1; }

}  // namespace vantrel::projectstream
