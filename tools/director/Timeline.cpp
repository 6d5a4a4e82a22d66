/*
 * Derives the timeline's two strips. readSongSections() parses "#" comment lines of a song source
 * into named beat ranges. findShots() finds the graph's scene chooser, swaps in a clock it sets by
 * hand, and evaluates the chooser's source at every sampled beat. It starts a new shot whenever
 * the choice changes, then restores the graph's own clock.
 */
#include "tools/director/Timeline.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "base/PlayClock.h"
#include "graph/DemoGraph.h"

namespace vantrel::director {

std::vector<TimelineSection> readSongSections(const std::string& songSource) {
    std::vector<TimelineSection> sections;
    std::istringstream lines(songSource);
    std::string line;
    while (std::getline(lines, line)) {
        // Example: "#   4..12  Intro  pads" gives first = 4 and dots = 5, left "4", to = 12, and
        // the name "Intro", ending at the two-space gap.
        if (line.empty() || line[0] != '#') continue;
        // "FROM..TO": numbers split at the dots (a number may not swallow the first dot).
        const size_t first = line.find_first_not_of(' ', 1);
        const size_t dots = line.find("..", first == std::string::npos ? line.size() : first);
        // `dots == first` means the range has no left number.
        if (first == std::string::npos || dots == std::string::npos || dots == first) continue;
        const std::string left = line.substr(first, dots - first);
        // Only digits and dots may form the left number, so a line such as "# note..." is skipped.
        if (left.find_first_not_of("0123456789.") != std::string::npos) continue;
        char* rest = nullptr;
        const double from = std::strtod(left.c_str(), nullptr);
        const double to = std::strtod(line.c_str() + dots + 2, &rest);
        // The line is skipped when there is no number after the dots, when the range is empty or
        // reversed, or when text is glued to the end number.
        if (rest == line.c_str() + dots + 2 || to <= from || (*rest != ' ' && *rest != 0)) continue;
        // The name: what follows the range up to a gap of two spaces or the line's end.
        const size_t start = line.find_first_not_of(' ', static_cast<size_t>(rest - line.c_str()));
        if (start == std::string::npos) continue;
        size_t end = line.find("  ", start);
        if (end == std::string::npos) end = line.size();
        sections.push_back({from, to, line.substr(start, end - start)});
    }
    return sections;
}

namespace {

// A PlayClock whose position findShots sets directly for each sampled beat.
class SampleClock final : public PlayClock {
public:
    uint32_t position = 0;
    uint32_t playPosition() override { return position; }
};

}  // namespace

std::vector<TimelineShot> findShots(DemoGraph& graph) {
    std::vector<TimelineShot> shots;
    Node* chooser = nullptr;
    for (int32_t i = 0; i < graph.nodeCount(); ++i) {
        Node* node = graph.nodes[i];
        if (node && node->type == NodeType::Select && node->inputCount > 1 && node->isInputLinked(1) &&
            (!chooser || node->inputCount > chooser->inputCount)) {
            chooser = node;
        }
    }
    if (!chooser || graph.EndTime <= 0) return shots;
    const int32_t source = chooser->inputs[1].source;
    SampleClock clock;
    // The graph's own clock is saved and put back once sampling ends.
    PlayClock* const previous = graph.playClock;
    graph.playClock = &clock;
    // Samples run from 0 to EndTime inclusive: EndTime 16 gives 128, so 129 samples.
    const int32_t samples = static_cast<int32_t>(graph.EndTime / ShotSampleBeats);
    for (int32_t s = 0; s <= samples; ++s) {
        const double beat = s * ShotSampleBeats;
        // The first frame at or after the beat, so a cut on the beat is seen there.
        clock.position = static_cast<uint32_t>(std::ceil(beat * SamplesPerBeat));
        ++graph.FrameCounter;
        for (int32_t i = 0; i < graph.nodeCount(); ++i) {
            // Each sample counts as a new frame with every node's visiting flag cleared.
            if (graph.nodes[i]) graph.nodes[i]->visiting = false;
        }
        if (source >= 0) graph.evaluateNode(source);
        const int32_t choice = chooser->inputInt(1);
        // Choices 0, 0, 1 at beats 0, 0.125, 0.25 give [0, 0.25) choice 0 and [0.25, EndTime)
        // choice 1.
        if (shots.empty() || shots.back().choice != choice) {
            if (!shots.empty()) shots.back().to = beat;
            shots.push_back({beat, graph.EndTime, choice});
        }
    }
    graph.playClock = previous;
    // Sample 0 always runs because EndTime > 0, so back() has a shot to close.
    shots.back().to = graph.EndTime;
    return shots;
}

}  // namespace vantrel::director
