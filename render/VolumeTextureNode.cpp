#include "render/VolumeTextureNode.h"

#include "base/Heap.h"
#include "gl/GlFunctionTable.h"
#include "graph/DemoGraph.h"

namespace vantrel {

VolumeTextureNode::~VolumeTextureNode() {
    if (textureName != 0) glDeleteTextures(1, &textureName);
}

void VolumeTextureNode::execute() {
    if (graph->withoutGpu) return;
    const int32_t w = inputInt(0);
    const int32_t h = inputInt(1);
    const int32_t d = inputInt(2);
    if (w < 1 || h < 1 || d < 1) {
        // No texture for now; one made earlier stays for when the sizes come back.
        setOutputInt(0, 0);
        return;
    }
    if (w != width || h != height || d != depth) {
        glDeleteTextures(1, &textureName);
        textureName = 0;
    }
    if (textureName == 0) {
        glGenTextures(1, &textureName);
        glBindTexture(GL_TEXTURE_3D, textureName);
        // Starts at zero rather than undefined, so the first blue-noise step, which reads
        // the image nothing has written yet, gives the same offsets on every run.
        const uint64_t bytes = static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * static_cast<uint64_t>(d) * 16u;
        void* zeros = heapAllocate(static_cast<std::size_t>(bytes));
        gl.glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA16F, w, h, d, 0, GL_RGBA, GL_FLOAT, zeros);
        heapRelease(zeros);
        gl.glGenerateMipmap(GL_TEXTURE_3D);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        width = w;
        height = h;
        depth = d;
    }
    setOutputInt(0, static_cast<int32_t>(textureName));
}

}  // namespace vantrel
