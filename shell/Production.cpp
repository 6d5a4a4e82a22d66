#include "shell/Production.h"

#include "audio/SampleBankPath.h"
#include "data/project/EmbeddedProject.h"
#include "data/song/EmbeddedSong.h"
#include "graph/DemoGraph.h"
#include "graph/ProjectLoader.h"

namespace vantrel {

Production::Production() : song_(embeddedSong(), sampleBankPath()) {}

void Production::createGraphAndLoadProject(PlayClock& clock) {
    graph_ = createGraph();
    graph_->playClock = &clock;
    // NOTE: no caption font yet; the caption nodes draw nothing until the font builder
    // (render/CaptionFont.h, createCaptionFont) is passed here.
    loadProject(*graph_, embeddedProject(), nullptr);
}

float Production::endTime() const { return graph_->EndTime; }

// NOTE: the program table arrives with the renderer; until then every pass node finds
// no program and skips its work.
void Production::buildAllPrograms(Platform&) {}

void Production::renderFrame() { graph_->renderFrame(); }

}  // namespace vantrel
