#pragma once
// The words of a project source that both its reader and its printer use.
#include <cstdint>

#include "graph/Node.h"

namespace vantrel::projectsource {

struct KindName {
    int32_t kind;
    const char* name;
};
constexpr KindName KindNames[] = {
    {KindInteger, "int"},       {KindFloat, "float"},         {KindTexture2D, "tex2d"},
    {KindImage2D, "image2d"},   {KindStorageBuffer, "buffer"}, {KindProgram, "program"},
    {KindFramebuffer, "framebuffer"}, {KindTexture3D, "tex3d"}, {KindImage3D, "image3d"},
};
constexpr const char* InterpolationNames[] = {"step", "linear", "catmullrom", "cosine", "hermite"};
constexpr const char* BlendNames[] = {"set", "add", "multiply"};

}  // namespace vantrel::projectsource
