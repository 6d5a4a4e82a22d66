#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/shaders/ShaderAssembly.h"

namespace vantrel::shaders {

// One line of a driver's compile log, pointed back at the piece it is about.
struct ShaderLogMessage {
    std::string piece;    // relative to the shaders folder; "" when the line names no place
    int32_t line = 0;     // line in the piece, 1-based; 0 when unknown
    std::string message;  // the driver's words after the place ("error: ...")
};

// Splits a compile log into lines and maps each one that names a place through the
// stage's table of pieces (the piece number is the reported line / PieceLineBlock). Understands Mesa ("0:123(4): error: ...") and NVIDIA
// ("0(123) : error C0000: ..."); other lines keep piece "" and line 0 and their text as
// the message. Empty lines are dropped.
std::vector<ShaderLogMessage> mapShaderLog(std::string_view log, const AssembledStage& stage);

}  // namespace vantrel::shaders
