// Cost of one frame's graph evaluation on a graph of the production's shape (105 nodes,
// 97 clips) where only the clocks and the animations change, as in playback. GPU node
// executes are switched off, so the figure is the evaluator's and the CPU nodes' own.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/PlayClock.h"
#include "graph/DemoGraph.h"
#include "graph/ProjectLoader.h"
#include "tools/project/ProjectSource.h"
#include "tools/project/ProjectWriter.h"

namespace {

using namespace vantrel;

class SteppedClock final : public PlayClock {
public:
    uint32_t playPosition() override { return position; }
    uint32_t position = 0;
};

// 60 frames per second: 735 sound frames per picture; the song is 6,173,999 frames
// (273 beats) long.
constexpr uint32_t FramesPerPicture = 735;
constexpr uint32_t SongFrames = 6174000;

void RenderFrameOfProductionShape(benchmark::State& state) {
    std::ifstream file(VANTREL_SHAPE_SOURCE);
    std::stringstream text;
    text << file.rdbuf();
    ProjectDocument project;
    std::vector<std::string> errors;
    if (!parseProjectSource(text.str(), project, errors)) {
        state.SkipWithError(errors.empty() ? "cannot read the shape project" : errors[0].c_str());
        return;
    }
    // Through the streams and the trusted loader, as the production loads its graph.
    const StreamSet streams = writeProjectStreams(*project.graph);
    DemoGraph graph;
    loadProject(graph, streams.view(), nullptr);
    SteppedClock clock;
    graph.playClock = &clock;
    graph.withoutGpu = true;
    for (int frame = 0; frame < 3; ++frame) graph.renderFrame();  // set-up frames and the node loop

    for (auto _ : state) {
        clock.position = (clock.position + FramesPerPicture) % SongFrames;
        graph.renderFrame();
    }
    state.counters["nodes"] = graph.nodeCount();
}
BENCHMARK(RenderFrameOfProductionShape)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
