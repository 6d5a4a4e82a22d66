#pragma once
#include <cstdint>

#include "graph/Node.h"

namespace vantrel {

// Type 16: owns a 3D RGBA16F texture. Inputs: 0 width, 1 height, 2 depth.
// Output 0: the texture name, or 0 while a size is below 1.
class VolumeTextureNode final : public Node {
public:
    static constexpr NodeType Type = NodeType::VolumeTexture;
    VolumeTextureNode() : Node(Type) {}
    ~VolumeTextureNode() override;  // deletes the texture when its name is not 0

    void execute() override;

    uint32_t textureName = 0;
    int32_t width = -1;  // size of the existing texture
    int32_t height = -1;
    int32_t depth = -1;
};

}  // namespace vantrel
