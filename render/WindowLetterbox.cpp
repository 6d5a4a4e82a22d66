/*
 * Keeps an offscreen framebuffer at the picture window's size when the real drawable differs, and
 * scales it into the letterbox rectangle when presenting. fit decides whether that framebuffer is
 * wanted, rebuilds it only when the picture window's size changes, and binds whichever target the
 * picture draws into; present blits it and binds it again; drop frees the framebuffer and both
 * textures. framebuffer_ is non-zero only when blit_ was given, so present can call blit_ without
 * a check.
 */
#include "render/WindowLetterbox.h"

#include "gl/GlFunctionTable.h"

namespace vantrel {

namespace {

// Clears the bound draw framebuffer to opaque black outside any scissor, keeping the
// graph's clear colour.
void clearToBlack(GLbitfield buffers) {
    GLfloat clearColour[4] = {0, 0, 0, 0};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    // Scissor state is read first so it can be restored exactly as found.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(buffers);
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

}  // namespace

WindowLetterbox::~WindowLetterbox() { drop(); }

bool WindowLetterbox::fit(int32_t windowWidth, int32_t windowHeight, int32_t drawableWidth, int32_t drawableHeight) {
    // A minimized window may report no area: keep what there is until it comes back.
    if (drawableWidth <= 0 || drawableHeight <= 0) return false;
    drawableWidth_ = drawableWidth;
    drawableHeight_ = drawableHeight;
    // Recomputed on every call with a drawable area, even when the framebuffer is kept.
    rect_ = letterboxRect(windowWidth, windowHeight, drawableWidth, drawableHeight);
    // Equal sizes, or no blit function, mean the picture draws into the window directly.
    const bool wanted = blit_ != nullptr && (drawableWidth != windowWidth || drawableHeight != windowHeight);
    if (!wanted) {
        // Already drawing into the window: nothing changed, so false.
        if (framebuffer_ == 0) return false;
        drop();
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, windowWidth, windowHeight);
        return true;
    }
    // Only the picture window's size forces a rebuild; a new drawable size alone just moves rect_,
    // e.g. 1920 x 1080 shown in 2560 x 1440 and then 3840 x 2160 keeps one framebuffer.
    if (framebuffer_ != 0 && windowWidth == windowWidth_ && windowHeight == windowHeight_) return false;
    drop();
    windowWidth_ = windowWidth;
    windowHeight_ = windowHeight;
    // Colour and depth as the window's own framebuffer has them.
    GLuint textures[2] = {0, 0};
    glGenTextures(2, textures);
    colour_ = textures[0];
    depth_ = textures[1];
    glBindTexture(GL_TEXTURE_2D, colour_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, windowWidth, windowHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, depth_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, windowWidth, windowHeight, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    GLuint name = 0;
    gl.glGenFramebuffers(1, &name);
    framebuffer_ = name;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
    if (gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // The driver refused it: draw into the window as it stands rather than nowhere.
        drop();
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // True because framebuffer() is now 0 where a framebuffer was just made.
        return true;
    }
    // The window's framebuffer starts black, as the offscreen one must.
    glViewport(0, 0, windowWidth, windowHeight);
    clearToBlack(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

void WindowLetterbox::present() {
    if (framebuffer_ == 0) return;
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);  // the blit obeys it too
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The draw framebuffer is now the window, so only the window is cleared, not the picture.
    clearToBlack(GL_COLOR_BUFFER_BIT);
    // Source is the whole picture window, destination the letterbox rect; GL_LINEAR smooths the
    // scaling.
    blit_(0, 0, windowWidth_, windowHeight_, rect_.x, rect_.y, rect_.x + rect_.width, rect_.y + rect_.height,
          GL_COLOR_BUFFER_BIT, GL_LINEAR);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    // GL_FRAMEBUFFER sets both read and draw back to the offscreen framebuffer for the next frame.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

void WindowLetterbox::drop() {
    if (framebuffer_ != 0) {
        GLuint name = framebuffer_;
        gl.glDeleteFramebuffers(1, &name);
    }
    if (colour_ != 0) {
        // Colour and depth are made together in fit, so colour_ alone tells whether both exist.
        GLuint textures[2] = {colour_, depth_};
        glDeleteTextures(2, textures);
    }
    framebuffer_ = colour_ = depth_ = 0;
}

}  // namespace vantrel
