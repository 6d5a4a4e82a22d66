#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {
class DemoGraph;
}

namespace vantrel::director {

// A named stretch of the song, in beats.
struct TimelineSection {
    double from = 0;
    double to = 0;
    std::string name;
};

// A shot: a stretch during which the timeline's scene choice keeps one value.
struct TimelineShot {
    double from = 0;
    double to = 0;
    int32_t choice = 0;
};

// The section map a song source keeps in its comments, one line per section:
// `#   FROM..TO  NAME  what plays` (beats, the name a word or two). Other lines are
// ignored; sections come in the order written.
std::vector<TimelineSection> readSongSections(const std::string& songSource);

// Beats between the samples findShots takes: an eighth of a beat.
constexpr double ShotSampleBeats = 0.125;

// The shots of a project graph loaded without a GPU: its scene choice is the linked
// choice input (input 1) of the Select node with the most inputs, sampled every
// ShotSampleBeats from 0 to EndTime. Empty when the graph has no linked Select node.
// Runs frames of `graph`, which serves nothing else.
std::vector<TimelineShot> findShots(DemoGraph& graph);

// The section or shot holding `beat` (index), -1 for none.
template <typename Stretch>
int32_t stretchAt(const std::vector<Stretch>& stretches, double beat) {
    for (size_t i = 0; i < stretches.size(); ++i) {
        if (beat >= stretches[i].from && beat < stretches[i].to) return static_cast<int32_t>(i);
    }
    return -1;
}

}  // namespace vantrel::director
