#include "shell/Production.h"

#include <cstdio>

#include "audio/SampleBankPath.h"
#include "data/project/EmbeddedProject.h"
#include "data/song/EmbeddedSong.h"
#include "graph/DemoGraph.h"
#include "graph/ProjectLoader.h"
#include "render/ShaderProgramTable.h"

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

// A program that does not build stops start-up: its log goes to stderr and into a
// message box, and the process ends.
void Production::buildAllPrograms(Platform& platform) {
    ProgramBuildFailure failure;
    if (vantrel::buildAllPrograms(*graph_, [&] { platform.swapBuffers(); }, failure)) return;
    char caption[128];
    describeProgramBuildFailure(failure, caption, sizeof caption);
    std::fprintf(stderr, "%s\n%s\n", caption, failure.log);
    platform.messageBox(failure.log, caption);
    platform.exitProcess();
}

void Production::renderFrame() { graph_->renderFrame(); }

}  // namespace vantrel
