#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/director/SourceError.h"
#include "tools/shaders/ShaderAssembly.h"
#include "tools/shaders/ShaderDescription.h"

namespace vantrel {
class DemoGraph;
}

namespace vantrel::director {

// The production's GPU programs as the director builds them from the GLSL pieces on
// disk: all of them at start, then only those that use a changed piece. A program that
// does not compile or link keeps its last good version running; its error names the
// piece file and line the driver's message points at.
class ShaderSources {
public:
    // Builds every program from the pieces under `folder` and records their active
    // uniforms in `graph`. False with the errors when any does not build (start-up has
    // no last good version to fall back on).
    bool buildAll(const std::string& folder, DemoGraph& graph, std::vector<SourceError>& errors);
    // The piece files the programs are made of and the program description, to be watched.
    const std::vector<std::string>& pieceFiles() const { return pieces_; }
    // Rebuilds the programs that use any of `pieces` and refreshes their uniforms in
    // `graph`. True when every one of them built; errors() tells what did not.
    bool rebuildUsing(const std::vector<std::string>& pieces, DemoGraph& graph);
    // Records every program's active uniforms in a new graph.
    void reflectAll(DemoGraph& graph) const;
    // The programs whose last rebuild failed, one error each (the description's first).
    std::vector<SourceError> errors() const;
    // Compile and link time of the last rebuild, in milliseconds.
    double lastBuildMs() const { return lastBuildMs_; }

private:
    std::string pathOf(const std::string& piece) const;
    // The first error the driver's log names, pointed at its piece and line.
    SourceError compileError(int32_t program, const std::vector<shaders::AssembledStage>& stages, int32_t failedStage,
                             const std::string& log) const;

    std::string folder_;
    shaders::ShaderDescription description_;
    std::vector<std::string> pieces_;
    std::map<int32_t, SourceError> errors_;  // by program; -1 the description
    double lastBuildMs_ = 0;
};

}  // namespace vantrel::director
