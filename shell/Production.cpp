/*
 * Runs the production's start-up stages: the song built from embedded data, one graph holding the
 * embedded project, and program building whose failure becomes a message box. Frames and the
 * window framebuffer are passed straight to that graph.
 */
#include "shell/Production.h"

#include <cstdio>

#include "audio/SampleBankPath.h"
#include "data/project/EmbeddedProject.h"
#include "data/song/EmbeddedSong.h"
#include "gl/Gl.h"
#include "graph/DemoGraph.h"
#include "graph/ProjectLoader.h"
#include "render/CaptionFont.h"
#include "render/ShaderProgramTable.h"

namespace vantrel {

Production::Production() : song_(embeddedSong(), sampleBankPath()) {}

void Production::createGraphAndLoadProject(PlayClock& clock, const PictureSize& picture) {
    // endTime, renderFrame and setWindowFramebuffer dereference graph_, so this stage must run
    // before any of them.
    graph_ = createGraph();
    graph_->picture = picture;
    graph_->playClock = &clock;
    // The picture and the clock are set on the graph before the project loads.
    loadProject(*graph_, embeddedProject(), createCaptionFont);
}

float Production::endTime() const { return graph_->EndTime; }

// A program that does not build stops start-up: one message names the program, carries
// the driver's log and says which driver it was; the shell then ends the process.
bool Production::buildAllPrograms(Platform& platform, const std::function<void()>& present) {
    ProgramBuildFailure failure;
    if (vantrel::buildAllPrograms(*graph_, present, failure)) return true;
    char caption[128];
    describeProgramBuildFailure(failure, caption, sizeof caption);
    // The caption is kept so programFailure() still reports it after the box closes.
    programFailure_ = caption;
    // A null log becomes empty; trailing newlines and spaces are then trimmed so the GL lines
    // follow directly.
    std::string text = failure.log != nullptr ? failure.log : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    if (text.empty()) text = "(the driver gave no log)";
    // glGetString returns null on error, and "none" is written then.
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    text += "\nGL_VERSION \"";
    text += version != nullptr ? version : "none";
    text += "\" on GL_RENDERER \"";
    text += renderer != nullptr ? renderer : "none";
    text += "\"";
    platform.messageBox(text.c_str(), caption);
    return false;
}

void Production::renderFrame() { graph_->renderFrame(); }

void Production::setWindowFramebuffer(uint32_t framebuffer) { graph_->picture.windowFramebuffer = framebuffer; }

}  // namespace vantrel
