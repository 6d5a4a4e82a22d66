#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/shaders/ShaderDescription.h"

namespace vantrel::shaders {

// Lines of piece n count from n * PieceLineBlock + 1 ("#line <n * 10000 + 1> <n>"), so
// the piece can be told from the line number alone: Mesa reports source string 0 whatever
// the marker says, other drivers report n.
constexpr int32_t PieceLineBlock = 10000;

// One assembled stage: the text the build embeds, byte for byte, and which piece stands
// behind each number n of its "#line" markers. Number 0 is the "#version" line (no
// piece); then the library (when the stage has it), its insertions and the pieces, in
// order. After an insertion the library goes on at its own number and line.
struct AssembledStage {
    uint32_t type = 0;  // GL stage type
    std::string file;   // e.g. "program12.frag"
    std::string text;
    std::vector<std::string> sources;  // source-string number -> piece, "" for 0
};

// Assembles one stage from the pieces under `shadersDir`. False with `error` naming the
// piece when one cannot be read or the library lacks an insertion marker.
bool assembleStage(const std::string& shadersDir, const ShaderDescription& description,
                   const StageDescription& stage, AssembledStage& out, std::string& error);

// Every stage of `program`, in attach order.
bool assembleProgram(const std::string& shadersDir, const ShaderDescription& description, int32_t program,
                     std::vector<AssembledStage>& out, std::string& error);

}  // namespace vantrel::shaders
