/*
 * Drives the production on the headless platform for the capture tool. start opens the window,
 * loads the OpenGL entry points and builds the graph and GPU programs, and it must succeed before
 * anything else. After that, each renderFrame sets the virtual clock to a video frame's song
 * position and draws, and readPicture copies that frame out of the window. renderSong renders the
 * audio separately, through its own AudioOutput.
 */
#include "tools/capture/CaptureSession.h"

#include <cstring>

#include "audio/AudioOutput.h"
#include "gl/Gl.h"
#include "gl/GlFunctionTable.h"
#include "graph/DemoGraph.h"

namespace vantrel::capture {

int32_t CaptureSession::windowHeightFor(int32_t renderHeight) { return windowHeightWithBars(renderHeight); }

bool CaptureSession::start(const CaptureSettings& settings, std::string& error) {
    settings_ = settings;
    if (!settings.sampleBankFile.empty()) production_.productionSong().setSampleBankFile(settings.sampleBankFile);
    windowHeight_ = windowHeightFor(settings.height);

    // The production's start-up order, without display mode, sound device or pause.
    const PictureSize picture{settings.width, settings.height, windowHeight_};
    if (!platform_.openWindow(picture.renderWidth, picture.windowHeight)) {
        error = "no headless OpenGL (EGL): " + platform_.lastError();
        return false;
    }
    // Resolved before any drawing; a non-null result names the first entry point the context could
    // not supply.
    const char* missing = resolveGlFunctionTable(gl, platform_.windowSystem(),
                                                 [&](const char* name) { return platform_.procAddress(name); });
    if (missing != nullptr) {
        error = std::string("the OpenGL context lacks ") + missing + " (OpenGL 4.3 or newer is needed)";
        return false;
    }
    platform_.showWindow();
    glClear(GL_COLOR_BUFFER_BIT);
    platform_.swapBuffers();

    production_.createGraphAndLoadProject(clock_, picture);
    if (!production_.buildAllPrograms(platform_)) {
        error = "start-up stopped: " + production_.programFailure() + " (its log is above)";
        return false;
    }
    return true;
}

void CaptureSession::renderFrame(int64_t frame, bool jump) {
    DemoGraph* graph = production_.graph();
    // This method sets FrameCounter only on a jump; without one, the counter is left wherever the
    // previous frame put it.
    if (jump) graph->FrameCounter = static_cast<int32_t>(frame);
    // The position comes from the frame number and rate alone, never from elapsed time, so each
    // frame's song time is exact.
    clock_.position = playPositionOfVideoFrame(frame, settings_.rate);
    production_.renderFrame();
    platform_.swapBuffers();
}

void CaptureSession::readPicture(std::vector<uint8_t>& rgba, RgbImage& rgb) {
    const int32_t width = settings_.width, height = settings_.height;
    // glReadPixels returns rows bottom-up, so the pixels land here first and are flipped row by
    // row below.
    std::vector<uint8_t> bottomUp(size_t(width) * height * 4);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Rows are read tightly packed, which matches the rowBytes stride the copy loop uses.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The letterboxed picture: (0, 135, 1920, 810) in the production's window.
    glReadPixels(0, (windowHeight_ - height) / 2, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());

    rgba.resize(bottomUp.size());
    rgb.width = width;
    rgb.height = height;
    rgb.pixels.resize(size_t(width) * height * 3);
    const size_t rowBytes = size_t(width) * 4;
    for (int32_t y = 0; y < height; ++y) {
        // Output row y takes read row height - 1 - y: with 810 rows, row 0 comes from row 809.
        const uint8_t* source = bottomUp.data() + size_t(height - 1 - y) * rowBytes;
        std::memcpy(rgba.data() + y * rowBytes, source, rowBytes);
        uint8_t* out = rgb.pixels.data() + size_t(y) * width * 3;
        for (int32_t x = 0; x < width; ++x) {
            out[x * 3 + 0] = source[x * 4 + 0];
            out[x * 3 + 1] = source[x * 4 + 1];
            out[x * 3 + 2] = source[x * 4 + 2];
        }
    }
    // The picture is opaque whatever the window's alpha holds.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
}

bool CaptureSession::renderSong(int64_t from, int64_t to, std::vector<double>& samples, std::string& error) {
    // The production's own path without device or thread: set-up and the first chunk,
    // then one chunk per call with the audio thread's look-ahead of 2048 frames.
    if (from < 0 || to > AudioOutput::SongBufferFrames || from > to) {
        error = "the sound of frames " + std::to_string(from) + " to " + std::to_string(to) + " lies outside the song";
        return false;
    }
    AudioOutput output(production_.song());
    output.prepareSong();
    if (output.songBuffer() == nullptr) {
        error = "no memory for the song buffer (444 MB)";
        return false;
    }
    if (!production_.productionSong().synthesizer().patchBankAccepted()) {
        error = std::string("the synthesizer refused the embedded patch bank: ") +
                production_.productionSong().synthesizer().patchBankError();
        return false;
    }
    // The song is always rendered from its start, chunk by chunk, until it covers `to`; frames
    // before `from` are rendered and then dropped.
    while (output.renderPosition() < to) {
        const int32_t before = output.renderPosition();
        output.renderChunk(2048);
        if (output.renderPosition() == before) break;  // the song has ended: the rest stays silent
    }
    const double* song = output.songBuffer();
    // Each frame is two doubles, left and right, so frame f starts at index 2f: frames 10 to 12
    // copy doubles 20 to 23.
    samples.assign(song + from * 2, song + to * 2);
    return true;
}

}  // namespace vantrel::capture
