#pragma once
#include <cstdint>
#include <string>

namespace vantrel {

class DemoGraph;

// A built project: four little-endian streams, each read front to back by its own
// cursor. Counts are in elements. Float-stream elements are handled as bit patterns,
// since non-float inputs (program indices, names) are stored there as integer bits.
struct ProjectStreams {
    const uint32_t* floats = nullptr;  // EndTime, unlinked non-integer inputs, animation times and values
    uint32_t floatCount = 0;
    const uint16_t* shorts = nullptr;  // node count, OutputNodeIndex, indices + 1, counts
    uint32_t shortCount = 0;
    const uint32_t* words = nullptr;   // unlinked integers, source output indices, system selectors
    uint32_t wordCount = 0;
    const uint8_t* bytes = nullptr;    // types, output counts, kinds, animation bytes, caption strings
    uint32_t byteCount = 0;
};

// Builds the caption font once the nodes and animation blocks are read, before the
// caption texts are assigned; null when no font is wanted (tools, tests).
using CaptionFontHook = void (*)(DemoGraph& graph);

// Fills an empty graph from the embedded project, which is trusted: nothing is
// checked. Caption texts point into the byte stream, which must outlive the graph.
void loadProject(DemoGraph& graph, const ProjectStreams& streams, CaptionFontHook createCaptionFont);

// The same for streams from outside: every read stays inside its stream and every
// index, count and type is checked before it is used. On the first fault it returns
// false with a message naming the stream and the field; the graph is then unusable.
// Streams with data left over after the caption strings are rejected too.
bool loadProjectChecked(DemoGraph& graph, const ProjectStreams& streams, CaptionFontHook createCaptionFont,
                        std::string& error);

}  // namespace vantrel
