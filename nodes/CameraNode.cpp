#include "nodes/CameraNode.h"

#include "base/VectorMath.h"

namespace vantrel {

void CameraNode::execute() {
    const vec3 p = readVec3(0);
    const vec3 d = normalize(readVec3(3));
    const vec3 up = readVec3(6);
    const float fov = inputFloat(9);
    // Gram-Schmidt: the up vector loses its component along the direction.
    const vec3 u = normalize(subtract(up, scale(d, dot(d, up))));

    writeVec3(0, p);
    writeVec3(3, d);
    writeVec3(6, u);
    setOutputFloat(9, fov);
}

}  // namespace vantrel
