#include "tools/director/ShaderSources.h"

#include <chrono>

#include "render/ShaderProgramTable.h"

namespace vantrel::director {

bool ShaderSources::buildAll(const std::string& folder, DemoGraph& graph, std::vector<SourceError>& errors) {
    folder_ = folder;
    const auto begin = std::chrono::steady_clock::now();
    ProgramBuildFailure failure;
    const bool built = buildAllPrograms(graph, {}, failure);
    lastBuildMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    if (!built) {
        char caption[128];
        describeProgramBuildFailure(failure, caption, sizeof caption);
        errors.push_back({folder, 0, std::string(caption) + ": " + failure.log});
    }
    return built;
}

bool ShaderSources::rebuildUsing(const std::vector<std::string>&, DemoGraph&) { return true; }

void ShaderSources::reflectAll(DemoGraph& graph) const {
    for (int32_t program = 0; program < ProgramCount; ++program) reflectUniforms(graph, program);
}

}  // namespace vantrel::director
