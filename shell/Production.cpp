#include "shell/Production.h"

#include <cmath>

#include "shell/Gl.h"
#include "shell/PictureSize.h"

namespace vantrel {

TickSource& Production::song() { return silence_; }

void Production::createGraphAndLoadProject(PlayClock& clock) { clock_ = &clock; }

float Production::endTime() const { return 273.0f; }  // 140 s at 117 beats per minute

void Production::buildAllPrograms(Platform&) {}

void Production::renderFrame() {
    double beats = beatsAt(clock_->playPosition());
    // Bright on each beat, fading towards the next one.
    float pulse = 1.0f - static_cast<float>(beats - std::floor(beats));
    glViewport(0, 0, RenderWidth, WindowHeight);
    glClearColor(0.08f + 0.5f * pulse, 0.05f + 0.25f * pulse, 0.03f + 0.08f * pulse, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace vantrel
