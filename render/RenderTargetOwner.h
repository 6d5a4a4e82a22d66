#pragma once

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

    RenderTarget* target = nullptr;
};

}  // namespace vantrel
