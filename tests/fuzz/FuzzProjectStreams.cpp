// libFuzzer target: the four stream files read by `vantrel-project dump|eval DIR`. The
// input is split as
//   u16 floatCount, u16 shortCount, u16 wordCount (little-endian, elements), then the
//   floats, shorts and words, and the rest is the byte stream;
// counts beyond the data are cut to what is there. Streams the checked loader accepts
// are dumped as source and, when the tool would evaluate them, evaluated at one beat
// without GPU work.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "graph/DemoGraph.h"
#include "graph/ProjectLoader.h"
#include "tools/project/ProjectEvaluation.h"
#include "tools/project/ProjectFiles.h"
#include "tools/project/ProjectSource.h"

namespace {

template <typename T>
void take(const uint8_t*& at, size_t& left, size_t count, std::vector<T>& out) {
    count = std::min(count, left / sizeof(T));
    out.resize(count);
    if (count > 0) std::memcpy(out.data(), at, count * sizeof(T));
    at += count * sizeof(T);
    left -= count * sizeof(T);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vantrel;
    if (size < 6) return 0;
    const size_t counts[3] = {size_t{data[0]} | size_t{data[1]} << 8, size_t{data[2]} | size_t{data[3]} << 8,
                              size_t{data[4]} | size_t{data[5]} << 8};
    const uint8_t* at = data + 6;
    size_t left = size - 6;
    StreamSet streams;
    take(at, left, counts[0], streams.floats);
    take(at, left, counts[1], streams.shorts);
    take(at, left, counts[2], streams.words);
    take(at, left, left, streams.bytes);

    DemoGraph graph;
    std::string error;
    if (!loadProjectChecked(graph, streams.view(), nullptr, error)) return 0;
    volatile size_t printed = printProjectSource(graph).size();
    (void)printed;
    if (!checkEvaluable(graph, error)) return 0;
    volatile size_t evaluated = evaluateAtBeat(graph, 3.5).size();
    (void)evaluated;
    return 0;
}
