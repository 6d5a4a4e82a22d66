#include "render/RenderTarget.h"

#include "base/Heap.h"
#include "gl/GlFunctionTable.h"

namespace vantrel {

namespace {

// Filters and wrap of every render-target texture, set in the order mag, min, R, S, T.
void setTargetTextureParameters() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_R, GL_MIRRORED_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
}

// How many colour attachments and draw buffers the driver takes, at most 16.
int32_t drawBufferLimit() {
    GLint drawBuffers = 0;
    GLint attachments = 0;
    glGetIntegerv(GL_MAX_DRAW_BUFFERS, &drawBuffers);
    glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &attachments);
    int32_t limit = drawBuffers < attachments ? drawBuffers : attachments;
    return limit < RenderTarget::MaxColourTextures ? limit : RenderTarget::MaxColourTextures;
}

}  // namespace

void* RenderTarget::operator new(std::size_t bytes) noexcept { return heapAllocate(bytes); }
void RenderTarget::operator delete(void* block) { heapRelease(block); }

RenderTarget::RenderTarget(int32_t width, int32_t height, int32_t count, bool withDepth)
    : depth_(withDepth ? 1 : 0), width_(width), height_(height) {
    count_ = count < 0 ? 0 : (count > MaxColourTextures ? MaxColourTextures : count);
    gl.glGenFramebuffers(1, &framebuffer_.name);

    GLenum attachments[MaxColourTextures];
    glGenTextures(count_, colour_);
    for (int32_t i = 0; i < count_; ++i) {
        glBindTexture(GL_TEXTURE_2D, colour_[i]);
        setTargetTextureParameters();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width_, height_, 0, GL_RGBA, GL_FLOAT, nullptr);
    }
    if (depth_) {
        glGenTextures(1, &depthTexture_);
        glBindTexture(GL_TEXTURE_2D, depthTexture_);
        setTargetTextureParameters();
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, width_, height_, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                     nullptr);
    }

    bindFramebuffer();
    // NOTE: drivers with fewer than 16 draw buffers (llvmpipe has 8) reject the whole
    // draw-buffer list when it is longer than their limit; the textures beyond it are
    // made but not attached, so the outputs below the limit still reach their textures.
    const int32_t attached = count_ < drawBufferLimit() ? count_ : drawBufferLimit();
    for (int32_t i = 0; i < attached; ++i) {
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, colour_[i], 0);
        attachments[i] = GL_COLOR_ATTACHMENT0 + i;
    }
    if (depth_) gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture_, 0);
    gl.glDrawBuffers(attached, attachments);
    unbindFramebuffer();
}

RenderTarget::~RenderTarget() {
    if (depthTexture_ != 0) glDeleteTextures(1, &depthTexture_);
    glDeleteTextures(count_, colour_);
    unbindFramebuffer();
    gl.glDeleteFramebuffers(1, &framebuffer_.name);
}

void RenderTarget::bindFramebuffer() {
    if (framebuffer_.bound) return;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.name);
    framebuffer_.bound = 1;
}

void RenderTarget::unbindFramebuffer() {
    if (!framebuffer_.bound) return;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    framebuffer_.bound = 0;
}

namespace {

// Size of mip level `level` of a texture dimension: halved per level, but never below
// one pixel, as GL sizes mip levels (a 4 x 2 target's level 2 is 1 x 1, not 1 x 0).
int32_t levelSize(int32_t size, int32_t level) {
    const int32_t divided = size / (level >= 0 && level < 31 ? (1 << level) : 1);
    return size >= 1 && divided < 1 ? 1 : divided;
}

}  // namespace

void RenderTarget::setLevelViewport() const {
    glViewport(0, 0, levelSize(width_, level_), levelSize(height_, level_));
}

void RenderTarget::begin() {
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &savedFramebuffer_);
    glGetIntegerv(GL_VIEWPORT, savedViewport_);
    setLevelViewport();
    bindFramebuffer();
}

void RenderTarget::end() {
    unbindFramebuffer();
    glViewport(savedViewport_[0], savedViewport_[1], savedViewport_[2], savedViewport_[3]);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(savedFramebuffer_));
}

void RenderTarget::selectMipLevel(int32_t level) {
    const int32_t attached = drawBufferLimit();
    for (int32_t i = 0; i < count_; ++i) {
        gl.glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, colour_[i]);
        if (level == 0) {
            // 1920 x 810 has eight levels, 0..7.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 7);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        } else {
            // Only the level below the destination may be sampled: no feedback loop.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, level - 1);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level - 1);
        }
        if (i < attached) {
            gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, colour_[i], level);
        }
    }
    level_ = level;
    setLevelViewport();
}

void RenderTarget::bindTexture0() {
    gl.glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, colour_[0]);
}

void RenderTarget::bindTexture(uint32_t unit, int32_t i) {
    gl.glActiveTexture(unit);
    glBindTexture(GL_TEXTURE_2D, colour_[i]);
}

}  // namespace vantrel
