#include "render/RenderTargetOwner.h"

#include "render/RenderTarget.h"

namespace vantrel {

RenderTargetOwner::~RenderTargetOwner() { delete target; }

}  // namespace vantrel
