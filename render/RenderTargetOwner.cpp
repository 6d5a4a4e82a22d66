/*
 * Keeps a node's render target at the requested shape, and makes a new one only when the width,
 * height, colour count or presence of depth differs.
 */
#include "render/RenderTargetOwner.h"

#include "render/RenderTarget.h"

namespace vantrel {

RenderTargetOwner::~RenderTargetOwner() { delete target; }

bool RenderTargetOwner::ensureTarget(int32_t width, int32_t height, int32_t count, bool depth) {
    if (target != nullptr && target->width() == width && target->height() == height && target->count() == count &&
        target->hasDepth() == depth)
        return false;
    delete target;
    target = new RenderTarget(width, height, count, depth);
    return true;
}

}  // namespace vantrel
