#include "shell/Startup.h"

#include "audio/AudioOutput.h"
#include "gl/Gl.h"
#include "gl/GlFunctionTable.h"
#include "shell/MainLoop.h"

namespace vantrel {

void runProduction(Platform& platform, ProductionStages& stages, const PictureSize& picture) {
    // Window class, display mode, window, hidden cursor, pixel format and context.
    if (!platform.openWindow(picture.renderWidth, picture.windowHeight)) return;

    const char* missing = resolveGlFunctionTable(gl, platform.windowSystem(),
                                                 [&](const char* name) { return platform.procAddress(name); });
    if (missing != nullptr) {
        platform.messageBox(GlMissingFunctionMessage, missing);
        platform.exitProcess();
        return;
    }
    platform.showWindow();

    // A blank picture while loading.
    glClear(GL_COLOR_BUFFER_BIT);
    platform.swapBuffers();

    // Lives until the process ends, like everything made at start-up.
    auto* audio = new AudioOutput(stages.song());
    stages.createGraphAndLoadProject(*audio, picture);
    if (!stages.buildAllPrograms(platform)) return;

    audio->startMusic(platform);
    platform.sleep(MusicStartPauseMs);
    // The pause normally covers priming; with a slow synthesizer the eight primed chunks
    // can take longer, and a restart before the thread's pause would leave the device
    // paused for good.
    audio->waitUntilPrimed(AudioOutput::StopWaitMs);
    if (SoundDevice* device = audio->audioDevice()) device->restart();

    runMainLoop(*audio, stages.endTime(), [&] { return platform.pumpOneMessage(); },
                [&] {
                    stages.renderFrame();
                    platform.swapBuffers();
                });
    audio->stopMusic();
}

}  // namespace vantrel
