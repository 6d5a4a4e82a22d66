#pragma once
#include <cstdint>

namespace vantrel {

class RenderTarget;

// Second base of the node types that own a render target (types 1, 8, 11, 23). The
// target is made by the node's execute and destroyed with the node.
class RenderTargetOwner {
public:
    RenderTargetOwner() = default;
    virtual ~RenderTargetOwner();  // deletes `target`
    RenderTargetOwner(const RenderTargetOwner&) = delete;
    RenderTargetOwner& operator=(const RenderTargetOwner&) = delete;

    // Makes `target` width x height with `count` colour textures (and a depth buffer when
    // `depth`); a target of another shape is destroyed first. True when a new target was
    // made, so the caller can prepare it.
    bool ensureTarget(int32_t width, int32_t height, int32_t count, bool depth);

    RenderTarget* target = nullptr;
};

}  // namespace vantrel
