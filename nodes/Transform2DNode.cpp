/*
 * Executes Transform2DNode, composing a child transform from a parent matrix and translation, a
 * rotation, a local offset and a scale.
 */
#include "nodes/Transform2DNode.h"

#include "base/VectorMath.h"

namespace vantrel {

void Transform2DNode::execute() {
    const mat2 parent{{inputFloat(0), inputFloat(1)}, {inputFloat(2), inputFloat(3)}};
    const vec2 parentTranslation{inputFloat(4), inputFloat(5)};
    const float degrees = inputFloat(6);
    const vec2 local{inputFloat(7), inputFloat(8)};
    const float s = inputFloat(9);

    // The scale applies first, then the rotation, then the parent: M = P * R(degrees) * s I.
    const mat2 m = multiply(parent, multiply(rotationMatrix(degrees), diagonalMatrix(s)));
    // The local translation is taken in the parent's frame.
    const vec2 t = add(parentTranslation, multiply(parent, local));

    // The outputs are in column order, like inputs 0..3, so they can feed the next node's parent
    // inputs.
    setOutputFloat(0, m.column0.x);
    setOutputFloat(1, m.column0.y);
    setOutputFloat(2, m.column1.x);
    setOutputFloat(3, m.column1.y);
    setOutputFloat(4, t.x);
    setOutputFloat(5, t.y);
}

}  // namespace vantrel
