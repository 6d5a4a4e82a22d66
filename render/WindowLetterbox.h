#pragma once
#include <cstdint>

#include "gl/Gl.h"
#include "render/LetterboxRect.h"

namespace vantrel {

// Shows the picture's window in a real window of another size (a display that kept its
// mode, a window the window manager resized): the picture's window is drawn into an
// offscreen framebuffer of its own size, which `present` scales into the real window
// with its shape kept, black bars and linear filtering. At the picture's own size there
// is no offscreen framebuffer and nothing changes.
class WindowLetterbox {
public:
    // `blit` is glBlitFramebuffer of the current context; without it the picture is drawn
    // into the window as it stands.
    explicit WindowLetterbox(PFNGLBLITFRAMEBUFFERPROC blit) : blit_(blit) {}
    ~WindowLetterbox();
    WindowLetterbox(const WindowLetterbox&) = delete;
    WindowLetterbox& operator=(const WindowLetterbox&) = delete;

    // Fits a picture window of windowWidth x windowHeight to a real window whose drawable
    // is drawableWidth x drawableHeight: makes the offscreen framebuffer when the sizes
    // differ (and binds it, with a viewport of the picture window), drops it when they
    // agree. True when framebuffer() changed.
    bool fit(int32_t windowWidth, int32_t windowHeight, int32_t drawableWidth, int32_t drawableHeight);
    // What stands for the window: the offscreen framebuffer, or 0 (the window itself).
    uint32_t framebuffer() const { return framebuffer_; }
    // Where the picture window lands in the real window.
    const LetterboxRect& rect() const { return rect_; }
    // Before the swap: clears the real window to black and scales the offscreen
    // framebuffer into rect(); the offscreen framebuffer is bound again afterwards.
    // Nothing without one.
    void present();

private:
    void drop();

    PFNGLBLITFRAMEBUFFERPROC blit_;
    uint32_t framebuffer_ = 0;
    uint32_t colour_ = 0;
    uint32_t depth_ = 0;
    int32_t windowWidth_ = 0;
    int32_t windowHeight_ = 0;
    int32_t drawableWidth_ = 0;
    int32_t drawableHeight_ = 0;
    LetterboxRect rect_;
};

}  // namespace vantrel
