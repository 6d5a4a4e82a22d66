#pragma once
#include "shell/Startup.h"

namespace vantrel {

// The production's stages as the subsystems deliver them. Until the graph, the renderer
// and the embedded song land, the song is silent, EndTime is 273 beats and each frame is
// cleared to a colour that pulses on the beat.
class Production final : public ProductionStages {
public:
    TickSource& song() override;
    void createGraphAndLoadProject(PlayClock& clock) override;
    float endTime() const override;
    void buildAllPrograms(Platform& platform) override;
    void renderFrame() override;

private:
    SilentTickSource silence_;
    PlayClock* clock_ = nullptr;
};

}  // namespace vantrel
