#include "shell/Startup.h"

#include "audio/AudioOutput.h"
#include "gl/Gl.h"
#include "gl/GlFunctionTable.h"
#include "gl/GlVersionCheck.h"
#include "render/WindowLetterbox.h"
#include "shell/MainLoop.h"

namespace vantrel {

namespace {

const char* glString(GLenum name) { return reinterpret_cast<const char*>(glGetString(name)); }

}  // namespace

int runProduction(Platform& platform, ProductionStages& stages, const PictureSize& picture) {
    // Window class, display mode, window, hidden cursor, pixel format and context. The
    // platform has said why when it fails.
    if (!platform.openWindow(picture.renderWidth, picture.windowHeight)) return ExitStartupFailed;

    // A context below 4.3 would fail later as programs that do not compile, or as a
    // missing entry point that names a symptom rather than the cause.
    const char* version = glString(GL_VERSION);
    if (!glVersionSuffices(version)) {
        char text[512];
        describeGlTooOld(version, glString(GL_RENDERER), text, sizeof text);
        platform.messageBox(text, GlTooOldCaption);
        return ExitStartupFailed;
    }

    const char* missing = resolveGlFunctionTable(gl, platform.windowSystem(),
                                                 [&](const char* name) { return platform.procAddress(name); });
    if (missing != nullptr) {
        platform.messageBox(GlMissingFunctionMessage, missing);
        return ExitStartupFailed;
    }
    platform.showWindow();

    // A window of another size than the picture's (a display that kept its mode, a window
    // the window manager resized) shows the picture letterboxed: the graph draws the
    // window into an offscreen framebuffer of the picture's window size, and each present
    // scales it into the real window.
    WindowLetterbox letterbox(reinterpret_cast<PFNGLBLITFRAMEBUFFERPROC>(platform.procAddress("glBlitFramebuffer")));
    const auto fitWindow = [&] {
        int32_t width = 0, height = 0;
        platform.drawableSize(width, height);
        return letterbox.fit(picture.renderWidth, picture.windowHeight, width, height);
    };
    const auto present = [&] {
        letterbox.present();
        platform.swapBuffers();
    };
    fitWindow();
    PictureSize shown = picture;
    shown.windowFramebuffer = letterbox.framebuffer();

    // A blank picture while loading.
    glClear(GL_COLOR_BUFFER_BIT);
    present();

    // Lives until the process ends, like everything made at start-up.
    auto* audio = new AudioOutput(stages.song());
    stages.createGraphAndLoadProject(*audio, shown);
    if (!stages.buildAllPrograms(platform, present)) return ExitStartupFailed;

    audio->startMusic(platform);
    // The first frames are drawn before the clock runs: drivers that compile programs at
    // their first draw, and the blue noise's relaxation, take seconds in the first one
    // (which puts no picture in the window yet), and the viewer must still see the piece
    // from its first beat. The position reads LatencyOffset until playback starts, so the
    // second is the picture of beat 0; it waits in the back buffer, behind the loading
    // bar, until the music starts. The audio thread renders ahead meanwhile.
    const bool playsAtAll = stages.endTime() > beatsAt(audio->playPosition());
    for (int frame = 0; frame < FramesBeforeMusic && playsAtAll; ++frame) stages.renderFrame();
    platform.sleep(MusicStartPauseMs);
    // The pause normally covers priming; with a slow synthesizer the eight primed chunks
    // can take longer, and a restart before the thread's pause would leave the device
    // paused for good.
    audio->waitUntilPrimed(AudioOutput::StopWaitMs);
    if (playsAtAll) present();
    audio->startPlayback();

    runMainLoop(*audio, stages.endTime(), [&] { return platform.pumpOneMessage(); },
                [&] {
                    // Minimized or hidden: nothing to draw; the clock goes on and the
                    // next frame shown is at its beat.
                    if (!platform.windowVisible()) {
                        platform.sleep(10);
                        return;
                    }
                    if (fitWindow()) stages.setWindowFramebuffer(letterbox.framebuffer());
                    stages.renderFrame();
                    present();
                });
    audio->stopMusic();
    return ExitNormal;
}

}  // namespace vantrel
