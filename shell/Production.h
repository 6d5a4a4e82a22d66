#pragma once
#include "shell/ProductionSong.h"
#include "shell/Startup.h"

namespace vantrel {

class DemoGraph;

// The production's stages: the embedded song with the General MIDI bank, the embedded
// project in one DemoGraph, and that graph's frame.
class Production final : public ProductionStages {
public:
    Production();

    TickSource& song() override { return song_; }
    void createGraphAndLoadProject(PlayClock& clock) override;
    float endTime() const override;
    void buildAllPrograms(Platform& platform) override;
    void renderFrame() override;

    // Offline tools drive the same stages and read these.
    ProductionSong& productionSong() { return song_; }
    DemoGraph* graph() { return graph_; }

private:
    ProductionSong song_;
    DemoGraph* graph_ = nullptr;  // lives until the process ends
};

}  // namespace vantrel
