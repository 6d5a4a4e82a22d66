/*
 * Builds each stage's GLSL by concatenation: a "#version" line, then the optional library with
 * pieces spliced in at its two markers, then the stage's own pieces. Every source is preceded by a
 * "// ---- name" banner and a "#line" marker whose source number is its index in `sources`. Line
 * numbers encode piece number times PieceLineBlock plus line, so a compile error's line maps back
 * to a piece and line. Results go to `out` only when the whole stage or program assembles.
 */
#include "tools/shaders/ShaderAssembly.h"

#include <algorithm>

namespace vantrel::shaders {

namespace {

// "#line <number * PieceLineBlock + line> <number>": the next line is `line` of piece `number`.
std::string lineMarker(int32_t number, int64_t line) {
    return "#line " + std::to_string(number * int64_t{PieceLineBlock} + line) + " " + std::to_string(number) + "\n";
}

// Appends "// ---- <piece>\n#line 1 <n>\n<text>" and records the piece as number n.
bool appendPiece(const std::string& shadersDir, const std::string& piece, AssembledStage& out, std::string& error) {
    std::string text;
    if (!readTextFile(shadersDir + "/" + piece, text)) {
        error = out.file + ": piece " + piece + " cannot be read from " + shadersDir;
        return false;
    }
    // A piece with n newlines has at most n + 1 lines. Capping n at 9998 keeps its last line
    // (9999) below the next block's start.
    if (std::count(text.begin(), text.end(), '\n') >= PieceLineBlock - 1) {
        error = piece + ": a piece stays below " + std::to_string(PieceLineBlock) + " lines for its #line numbers";
        return false;
    }
    // `sources.size()` before the push is the index the piece receives, so the marker's number
    // matches `sources`.
    out.text += "// ---- " + piece + "\n" + lineMarker(static_cast<int32_t>(out.sources.size()), 1) + text;
    out.sources.push_back(piece);
    return true;
}

// The library with its two insertion markers replaced: the inserted piece (if any), then
// a "#line" that puts the library back on the line after the marker.
bool appendLibrary(const std::string& shadersDir, const ShaderDescription& description,
                   const StageDescription& stage, AssembledStage& out, std::string& error) {
    std::string library;
    if (!readTextFile(shadersDir + "/" + description.library, library)) {
        error = out.file + ": library " + description.library + " cannot be read from " + shadersDir;
        return false;
    }
    // The library's number is fixed before insertions push their own sources. Every resumed
    // stretch of library text reuses it.
    const int32_t number = static_cast<int32_t>(out.sources.size());
    out.text += "// ---- " + description.library + "\n" + lineMarker(number, 1);
    out.sources.push_back(description.library);
    size_t rest = 0;
    const std::pair<const char*, const std::string*> markers[] = {
        {"//@insert after-vmin\n", &stage.afterVmin},
        {"//@insert after-capsule\n", &stage.afterCapsule},
    };
    // Each search starts where the previous marker ended, so after-capsule must come after
    // after-vmin. A missing or reversed marker fails.
    for (const auto& [marker, piece] : markers) {
        const size_t at = library.find(marker, rest);
        if (at == std::string::npos) {
            // The length drops the marker's trailing newline from the message.
            error = description.library + ": no marker " + std::string(marker, std::string_view(marker).size() - 1) +
                    " (or out of order)";
            return false;
        }
        // Copies the library up to the marker. The marker line itself is left out.
        out.text.append(library, rest, at - rest);
        const int64_t markerLine = std::count(library.begin(), library.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
        // An empty piece inserts nothing. The "#line" is still needed because the marker line was
        // removed.
        if (!piece->empty() && !appendPiece(shadersDir, *piece, out, error)) return false;
        out.text += lineMarker(number, markerLine + 1);
        rest = at + std::string_view(marker).size();
    }
    out.text.append(library, rest, std::string::npos);
    return true;
}

}  // namespace

bool assembleStage(const std::string& shadersDir, const ShaderDescription& description,
                   const StageDescription& stage, AssembledStage& out, std::string& error) {
    AssembledStage assembled;
    assembled.type = stage.type;
    assembled.file = stage.file;
    assembled.text = "#version 430\n";
    // Slot 0 stands for the "#version" line, so library and piece numbers start at 1.
    assembled.sources.push_back("");
    if (stage.library && !appendLibrary(shadersDir, description, stage, assembled, error)) return false;
    for (const std::string& piece : stage.pieces) {
        if (!appendPiece(shadersDir, piece, assembled, error)) return false;
    }
    out = std::move(assembled);
    return true;
}

bool assembleProgram(const std::string& shadersDir, const ShaderDescription& description, int32_t program,
                     std::vector<AssembledStage>& out, std::string& error) {
    const std::vector<const StageDescription*> stages = description.stagesOf(program);
    if (stages.empty()) {
        error = "no program " + std::to_string(program) + " in the description";
        return false;
    }
    // Stages are built into a local vector, so `out` stays unchanged if any stage fails.
    std::vector<AssembledStage> assembled(stages.size());
    for (size_t s = 0; s < stages.size(); ++s) {
        if (!assembleStage(shadersDir, description, *stages[s], assembled[s], error)) return false;
    }
    out = std::move(assembled);
    return true;
}

}  // namespace vantrel::shaders
