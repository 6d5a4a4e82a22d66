#pragma once
#include <string>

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
    void createGraphAndLoadProject(PlayClock& clock, const PictureSize& picture) override;
    float endTime() const override;
    bool buildAllPrograms(Platform& platform, const std::function<void()>& present) override;
    // Presents straight to the platform's window, as offline tools draw at the picture's size.
    bool buildAllPrograms(Platform& platform) {
        return buildAllPrograms(platform, [&] { platform.swapBuffers(); });
    }
    void renderFrame() override;
    void setWindowFramebuffer(uint32_t framebuffer) override;

    // Offline tools drive the same stages and read these.
    ProductionSong& productionSong() { return song_; }
    const ProductionSong& productionSong() const { return song_; }
    DemoGraph* graph() { return graph_; }
    // Why buildAllPrograms failed ("GLSL program 12: fragment stage 25 does not compile").
    const std::string& programFailure() const { return programFailure_; }

private:
    ProductionSong song_;
    DemoGraph* graph_ = nullptr;  // lives until the process ends
    std::string programFailure_;
};

}  // namespace vantrel
