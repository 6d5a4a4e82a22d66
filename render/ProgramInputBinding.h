#pragma once
#include <cstdint>

namespace vantrel {

class ProgramNode;

// Uniforms that nodes set themselves, by location.
constexpr int32_t FrameIndexLocation = 100;  // int: FrameCounter
constexpr int32_t NumSamplesLocation = 101;  // float: the scopes' point count
constexpr int32_t LevelLocation = 750;       // int: blur pyramid level
constexpr int32_t PassLocation = 751;        // int: 0 horizontal, 1 vertical
constexpr int32_t PixelSizeLocation = 1000;  // vec2: 1 / size of the draw target

// Matches a program node's inputs from firstBoundParameter() on positionally against
// its program's tables: float inputs fill the uniform slots component by component
// (a slot is uploaded once complete), texture, image and storage-buffer inputs take the
// binding units one after the other; other kinds are skipped. With `unbind` set the
// program is made current again and name 0 is bound at every unit the resource inputs
// use. Does nothing when the program is not built. Callers pair a bind and an unbind
// around their draw or dispatch, then call glUseProgram(0).
void bindProgramInputs(const ProgramNode& node, bool unbind);

}  // namespace vantrel
