#pragma once
#include <cstddef>
#include <cstdint>

namespace vantrel {

// An off-screen image: one framebuffer object with 1..16 RGBA32F colour textures and an
// optional DEPTH_COMPONENT32F texture, all of one size. Colour texture i is attachment i
// and draw buffer i, so fragment output i writes texture i. Made and owned by nodes;
// other nodes see only its framebuffer and texture names.
class RenderTarget {
public:
    static constexpr int32_t MaxColourTextures = 16;

    // Allocates level 0 of every texture (contents undefined); a count above 16 is
    // taken as 16, since the name array holds no more.
    RenderTarget(int32_t width, int32_t height, int32_t count, bool withDepth);
    ~RenderTarget();  // deletes the textures and the framebuffer
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // From the zero-filled process heap, like every node.
    static void* operator new(std::size_t bytes) noexcept;
    static void operator delete(void* block);

    // Makes the target the draw framebuffer with the viewport of the current mip level;
    // saves the draw binding and viewport, which `end` restores.
    void begin();
    void end();
    // Between begin and end: makes mip level `level` of every colour texture the draw
    // destination and lets the textures sample only the level below it (level 0: the
    // whole chain 0..7). Leaves colour texture i bound on unit i.
    void selectMipLevel(int32_t level);
    // Colour texture 0 on unit 0; colour texture i on `unit` (GL_TEXTURE0 + n).
    void bindTexture0();
    void bindTexture(uint32_t unit, int32_t i);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t count() const { return count_; }
    bool hasDepth() const { return depth_ != 0; }
    uint32_t texture(int32_t i) const { return colour_[i]; }
    uint32_t depthTexture() const { return depthTexture_; }
    uint32_t framebufferName() const { return framebuffer_.name; }
    int32_t mipLevel() const { return level_; }

private:
    // The bound flag keeps construction and begin from binding twice; unbinding binds
    // framebuffer 0.
    struct FramebufferHolder {
        uint8_t bound = 0;
        uint32_t name = 0;
    };
    void bindFramebuffer();
    void unbindFramebuffer();
    // Viewport of the current level: the size divided by 2^level, truncated, at least 1.
    void setLevelViewport() const;

    int32_t savedFramebuffer_ = 0;
    uint8_t depth_ = 0;
    FramebufferHolder framebuffer_;
    uint32_t depthTexture_ = 0;
    uint32_t colour_[MaxColourTextures] = {};
    int32_t savedViewport_[4] = {0, 0, 0, 0};
    int32_t level_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t count_ = 0;
};

}  // namespace vantrel
