#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::shaders {

// One stage line of the program description (shaders/Programs.txt): which programs
// attach it, its GL stage type, the file it is assembled to and what it is made of.
// Pieces are paths relative to the shaders folder, groups already expanded.
struct StageDescription {
    std::vector<int32_t> programs;  // one index, or every program that shares the stage
    uint32_t type = 0;              // GL_VERTEX_SHADER, GL_GEOMETRY_SHADER, ...
    std::string file;               // e.g. "program12.frag", under build/shaders/
    bool library = false;           // starts with the shared library
    std::string afterVmin;          // inserted into the library after vmin, or empty
    std::string afterCapsule;       // inserted after the second fCapsule, or empty
    std::vector<std::string> pieces;
};

// The whole description. Stage lines in file order; a program attaches the stages whose
// lines name it, in that order.
struct ShaderDescription {
    std::string library;  // the shared library piece
    std::vector<StageDescription> stages;
    int32_t programCount = 0;

    std::vector<const StageDescription*> stagesOf(int32_t program) const;
    // Every piece a program is made of, each once, in first-use order: the library and
    // its insertions included. A change to any of them changes the program.
    std::vector<std::string> piecesOf(int32_t program) const;
    // The programs that use `piece` (a path relative to the shaders folder), ascending.
    std::vector<int32_t> programsUsing(std::string_view piece) const;
};

// Reads the description text; on a fault returns false with `error` naming the line
// ("Programs.txt:12: ...") and leaves `out` as it was.
bool parseShaderDescription(std::string_view text, ShaderDescription& out, std::string& error);

// Reads <shadersDir>/Programs.txt.
bool loadShaderDescription(const std::string& shadersDir, ShaderDescription& out, std::string& error);

// The text of a file, false when it cannot be read. Shared by the assembly.
bool readTextFile(const std::string& path, std::string& text);

}  // namespace vantrel::shaders
