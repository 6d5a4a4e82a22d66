#include "shell/Production.h"

#include <cstdio>

#include "audio/SampleBankPath.h"
#include "data/project/EmbeddedProject.h"
#include "data/song/EmbeddedSong.h"
#include "graph/DemoGraph.h"
#include "graph/ProjectLoader.h"
#include "render/CaptionFont.h"
#include "render/ShaderProgramTable.h"

namespace vantrel {

Production::Production() : song_(embeddedSong(), sampleBankPath()) {}

void Production::createGraphAndLoadProject(PlayClock& clock, const PictureSize& picture) {
    graph_ = createGraph();
    graph_->picture = picture;
    graph_->playClock = &clock;
    loadProject(*graph_, embeddedProject(), createCaptionFont);
}

float Production::endTime() const { return graph_->EndTime; }

// A program that does not build stops start-up: its log goes to stderr and into a
// message box, and the shell ends the process.
bool Production::buildAllPrograms(Platform& platform) {
    ProgramBuildFailure failure;
    if (vantrel::buildAllPrograms(*graph_, [&] { platform.swapBuffers(); }, failure)) return true;
    char caption[128];
    describeProgramBuildFailure(failure, caption, sizeof caption);
    programFailure_ = caption;
    std::fprintf(stderr, "%s\n%s\n", caption, failure.log);
    platform.messageBox(failure.log, caption);
    return false;
}

void Production::renderFrame() { graph_->renderFrame(); }

}  // namespace vantrel
