/*
 * Binds a program node's inputs to its GPU program. It makes the program current, then walks the
 * inputs from the type's first bound parameter. Float inputs fill the uniform slots in order and
 * resource inputs take the binding units in order, each with its own counter. Unbinding repeats
 * the same walk and binds name 0 at the same units, so the input kinds must not change between the
 * bind and the unbind.
 */
#include "render/ProgramInputBinding.h"

#include "gl/GlFunctionTable.h"
#include "render/BindingUnitTable.h"
#include "render/ProgramNode.h"
#include "render/ShaderProgramTable.h"
#include "render/UniformSlotTable.h"

namespace vantrel {

namespace {

// A slot of 1 to 4 components is uploaded as one float vector of that size; any other count
// uploads nothing.
void uploadSlot(UniformSlot slot, const float* values) {
    switch (slot.components) {
    case 1: gl.glUniform1fv(slot.location, 1, values); break;
    case 2: gl.glUniform2fv(slot.location, 1, values); break;
    case 3: gl.glUniform3fv(slot.location, 1, values); break;
    case 4: gl.glUniform4fv(slot.location, 1, values); break;
    default: break;
    }
}

void bindResource(int32_t kind, GLuint unit, GLuint name, bool unbind) {
    switch (kind) {
    case KindImage2D:
    case KindImage3D:
        // A 3D image is bound layered so that every slice is visible; when unbinding, the flag is
        // false.
        gl.glBindImageTexture(unit, name, 0, kind == KindImage3D && !unbind ? GL_TRUE : GL_FALSE, 0, GL_READ_WRITE,
                              GL_RGBA16F);
        break;
    case KindStorageBuffer:
        gl.glBindBufferBase(GL_SHADER_STORAGE_BUFFER, unit, name);
        break;
    case KindTexture2D:
        gl.glActiveTexture(GL_TEXTURE0 + unit);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, name);
        break;
    case KindTexture3D:
        gl.glActiveTexture(GL_TEXTURE0 + unit);
        glEnable(GL_TEXTURE_3D);
        glBindTexture(GL_TEXTURE_3D, name);
        break;
    default:
        break;
    }
}

bool isResourceKind(int32_t kind) {
    return kind == KindTexture2D || kind == KindImage2D || kind == KindStorageBuffer || kind == KindTexture3D ||
           kind == KindImage3D;
}

}  // namespace

void bindProgramInputs(const ProgramNode& node, bool unbind) {
    const int32_t program = node.programIndex();
    const GLuint name = programName(program);
    // When the program is not built, nothing is made current and no slot or unit is touched.
    if (name == 0) return;
    gl.glUseProgram(name);

    const int32_t slotCount = uniformSlotCount(program);
    const int32_t unitCount = bindingUnitCount(program);
    int32_t slot = 0;
    int32_t unit = 0;
    float buffer[4] = {};
    int32_t filled = 0;
    // Example: with slots of 3 and 1 components, float inputs one to three upload the vec3 once
    // the third arrives, and the fourth uploads the single float. A fifth float input is dropped,
    // because slot then equals slotCount.
    for (int32_t i = node.firstBoundParameter(); i < node.inputCount; ++i) {
        const int32_t kind = node.inputs[i].kind;
        if (kind == KindFloat) {
            // Float components beyond the program's slots have no meaning and are dropped.
            if (unbind || slot >= slotCount) continue;
            buffer[filled++] = node.inputFloat(i);
            const UniformSlot current = uniformSlot(program, slot);
            if (filled == current.components) {
                uploadSlot(current, buffer);
                ++slot;
                filled = 0;
            }
        } else if (isResourceKind(kind)) {
            // So are resource inputs beyond the program's units.
            if (unit >= unitCount) continue;
            // The unit counter advances only on resource inputs, so a float input between two
            // textures does not shift their units.
            const GLuint target = static_cast<GLuint>(bindingUnit(program, unit++));
            bindResource(kind, target, unbind ? 0 : node.inputValue(i), unbind);
        }
    }
    // A slot still short of components when the inputs run out is not uploaded.
}

}  // namespace vantrel
