#include "shell/Production.h"

#include "audio/SampleBankPath.h"
#include "data/project/EmbeddedProject.h"
#include "data/song/EmbeddedSong.h"
#include "graph/DemoGraph.h"
#include "graph/ProjectLoader.h"
#include "render/CaptionFont.h"
#include "render/ShaderProgramTable.h"

namespace vantrel {

Production::Production() : song_(embeddedSong(), sampleBankPath()) {}

void Production::createGraphAndLoadProject(PlayClock& clock) {
    graph_ = createGraph();
    graph_->playClock = &clock;
    loadProject(*graph_, embeddedProject(), createCaptionFont);
}

float Production::endTime() const { return graph_->EndTime; }

bool Production::buildAllPrograms(Platform& platform) {
    ProgramBuildFailure failure;
    if (vantrel::buildAllPrograms(*graph_, [&] { platform.swapBuffers(); }, failure)) return true;
    programFailure_ = "program " + std::to_string(failure.program) +
                      (failure.stage >= 0 ? ", stage " + std::to_string(failure.stage) + " did not compile"
                                          : " did not link");
    platform.messageBox(failure.log != nullptr ? failure.log : "", programFailure_.c_str());
    return false;
}

void Production::renderFrame() { graph_->renderFrame(); }

}  // namespace vantrel
