/*
 * Builds the shader programs from pieces on disk and rebuilds them while the director runs.
 * buildAll reads the description, assembles each program's stages, builds them all through the
 * production's start-up routine, and records the pieces they use. rebuildUsing takes changed file
 * paths, finds the programs that use them, and swaps each one in only when its uniform slots and
 * binding units still match what the project's data was written for. Failures are kept per program
 * in errors_, and the last good program stays. Nodes running a swapped program are marked dirty so
 * their inputs are uploaded again.
 */
#include "tools/director/ShaderSources.h"

#include <algorithm>
#include <chrono>

#include "graph/DemoGraph.h"
#include "render/BindingUnitTable.h"
#include "render/ProgramRebuild.h"
#include "render/ShaderProgramTable.h"
#include "render/UniformSlotTable.h"
#include "tools/shaders/ProgramInterface.h"
#include "tools/shaders/ShaderLogMapping.h"

namespace vantrel::director {
namespace {

double msSince(std::chrono::steady_clock::time_point start) {
    // Wall time in milliseconds, for lastBuildMs_.
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::vector<ShaderStage> stageTable(const std::vector<shaders::AssembledStage>& stages) {
    std::vector<ShaderStage> table;
    // The table points into each stage's text, so it is valid only while those stages live.
    for (const shaders::AssembledStage& s : stages) table.push_back({s.type, s.text.c_str()});
    return table;
}

// The project's inputs reach a program by position: a rebuilt program must keep the
// slots and units the data was written for.
bool sameInterface(int32_t program, const shaders::ProgramInterface& found, std::string& difference) {
    // Checked in order: slot count, each slot's location and component count, unit count, then
    // each unit. The first difference found is reported.
    if (static_cast<int32_t>(found.slots.size()) != uniformSlotCount(program)) {
        difference = "the program now has " + std::to_string(found.slots.size()) + " uniform slots, the project's data " +
                     std::to_string(uniformSlotCount(program));
        return false;
    }
    for (int32_t k = 0; k < uniformSlotCount(program); ++k) {
        const UniformSlot want = uniformSlot(program, k);
        if (found.slots[k].location != want.location || found.slots[k].components != want.components) {
            // For example "uniform slot 3 moved from location 5 to 7".
            difference = "uniform slot " + std::to_string(k) + " moved from location " + std::to_string(want.location) +
                         " to " + std::to_string(found.slots[k].location);
            return false;
        }
    }
    if (static_cast<int32_t>(found.units.size()) != bindingUnitCount(program)) {
        difference = "the program now has " + std::to_string(found.units.size()) + " binding units, the project's data " +
                     std::to_string(bindingUnitCount(program));
        return false;
    }
    for (int32_t k = 0; k < bindingUnitCount(program); ++k) {
        if (found.units[k] != bindingUnit(program, k)) {
            difference = "binding unit " + std::to_string(k) + " changed from " + std::to_string(bindingUnit(program, k)) +
                         " to " + std::to_string(found.units[k]);
            return false;
        }
    }
    return true;
}

}  // namespace

std::string ShaderSources::pathOf(const std::string& piece) const { return folder_ + "/" + piece; }

SourceError ShaderSources::compileError(int32_t program, const std::vector<shaders::AssembledStage>& stages,
                                        int32_t failedStage, const std::string& log) const {
    const std::string what = "program " + std::to_string(program) + ": ";
    // A negative or out-of-range stage means the link failed.
    if (failedStage >= 0 && failedStage < static_cast<int32_t>(stages.size())) {
        // The log of the failed stage follows its "stage N:" line.
        const std::string header = "stage " + std::to_string(failedStage) + ":";
        const size_t at = log.find(header);
        // Without the header, the whole log is mapped.
        const std::string part = at == std::string::npos ? log : log.substr(at + header.size());
        for (const shaders::ShaderLogMessage& m : shaders::mapShaderLog(part, stages[failedStage])) {
            // Warnings are skipped. The first error found gives the file and line: the mapped
            // piece, or else the stage's own file.
            if (m.message.find("error") == std::string::npos) continue;
            return {m.piece.empty() ? folder_ + "/" + stages[failedStage].file : pathOf(m.piece), m.line, what + m.message};
        }
        return {folder_ + "/" + stages[failedStage].file, 0, what + part};
    }
    return {folder_, 0, what + "does not link: " + log};
}

bool ShaderSources::buildAll(const std::string& folder, DemoGraph& graph, std::vector<SourceError>& errors) {
    folder_ = folder;
    const auto begin = std::chrono::steady_clock::now();
    std::string error;
    if (!shaders::loadShaderDescription(folder, description_, error)) {
        errors.push_back({folder + "/Programs.txt", 0, error});
        return false;
    }
    // Every program's stages, assembled from the pieces on disk, built in the production's
    // order by its own start-up routine.
    std::vector<std::vector<shaders::AssembledStage>> programs(description_.programCount);
    std::vector<ShaderStage> table;
    std::vector<int32_t> counts;
    for (int32_t p = 0; p < description_.programCount; ++p) {
        if (!shaders::assembleProgram(folder, description_, p, programs[p], error)) {
            errors.push_back({folder, 0, "program " + std::to_string(p) + ": " + error});
            return false;
        }
        // All stages go into one flat table; counts records how many belong to each program, in
        // program order.
        for (const ShaderStage& s : stageTable(programs[p])) table.push_back(s);
        counts.push_back(static_cast<int32_t>(programs[p].size()));
    }
    ProgramBuildFailure failure;
    const bool built = buildPrograms(graph, table.data(), counts.data(), description_.programCount, {}, failure);
    lastBuildMs_ = msSince(begin);
    if (!built) {
        int32_t first = 0;
        // failure.stage indexes the flat table, so subtracting the earlier programs' stages gives
        // the program's own stage. With counts {2, 3} and flat stage 3 in program 1, first is 2
        // and the local stage is 1.
        for (int32_t p = 0; p < failure.program; ++p) first += counts[p];
        errors.push_back(compileError(failure.program, programs[failure.program],
                                      failure.stage < 0 ? -1 : failure.stage - first,
                                      std::string("stage ") + std::to_string(failure.stage - first) + ":" + failure.log));
        return false;
    }
    pieces_.clear();
    // The files whose changes rebuildUsing understands: the description, plus each piece once even
    // when several programs share it.
    pieces_.push_back(pathOf("Programs.txt"));
    for (int32_t p = 0; p < description_.programCount; ++p) {
        for (const std::string& piece : description_.piecesOf(p)) {
            const std::string path = pathOf(piece);
            if (std::find(pieces_.begin(), pieces_.end(), path) == pieces_.end()) pieces_.push_back(path);
        }
    }
    return true;
}

bool ShaderSources::rebuildUsing(const std::vector<std::string>& paths, DemoGraph& graph) {
    const auto begin = std::chrono::steady_clock::now();
    std::vector<int32_t> programs;
    for (const std::string& path : paths) {
        // A changed description is reloaded and every program is rebuilt; the other paths add
        // nothing, hence the break.
        if (path == pathOf("Programs.txt")) {
            // A new description: every program may have changed.
            std::string error;
            shaders::ShaderDescription description;
            if (!shaders::loadShaderDescription(folder_, description, error)) {
                // The description's error is kept under key -1, apart from any program's, and no
                // program is rebuilt while the description fails to load.
                errors_[-1] = {path, 0, error};
                lastBuildMs_ = msSince(begin);
                return false;
            }
            errors_.erase(-1);
            description_ = std::move(description);
            programs.clear();
            for (int32_t p = 0; p < description_.programCount; ++p) programs.push_back(p);
            break;
        }
        // Paths under the folder become piece names relative to it; other paths are looked up as
        // they stand.
        const std::string piece = path.rfind(folder_ + "/", 0) == 0 ? path.substr(folder_.size() + 1) : path;
        for (int32_t p : description_.programsUsing(piece)) {
            // A piece shared by several programs, or several changed pieces of one program, still
            // rebuild each program only once.
            if (std::find(programs.begin(), programs.end(), p) == programs.end()) programs.push_back(p);
        }
    }
    bool allBuilt = true;
    for (int32_t p : programs) {
        std::vector<shaders::AssembledStage> stages;
        std::string error;
        if (!shaders::assembleProgram(folder_, description_, p, stages, error)) {
            errors_[p] = {folder_, 0, "program " + std::to_string(p) + ": " + error};
            allBuilt = false;
            continue;
        }
        shaders::ProgramInterface found;
        std::string difference;
        // The interface is derived from the assembled stages before compiling, so a program whose
        // inputs moved is never swapped in.
        if (!shaders::deriveProgramInterface(stages, found, error) || !sameInterface(p, found, difference)) {
            errors_[p] = {folder_, 0, "program " + std::to_string(p) + ": " + (error.empty() ? difference : error) +
                                          " (the project's inputs are bound by position; kept the last good program)"};
            allBuilt = false;
            continue;
        }
        const std::vector<ShaderStage> table = stageTable(stages);
        const ProgramRebuildResult result = rebuildProgram(graph, p, table.data(), static_cast<int32_t>(table.size()));
        if (!result.swapped) {
            // A failed compile or link keeps the old program running.
            errors_[p] = compileError(p, stages, result.linkFailed ? -1 : result.failedStage, result.log);
            allBuilt = false;
            continue;
        }
        errors_.erase(p);
        // The new program starts from its source's defaults: its nodes upload their inputs again.
        for (int32_t i = 0; i < graph.nodeCount(); ++i) {
            Node* node = graph.nodes[i];
            // Input 0 of a node that runs a program is read as its program index.
            if (node && graph.nodeTypes[static_cast<int32_t>(node->type)].runsProgram && node->inputInt(0) == p) {
                node->dirty = true;
            }
        }
    }
    lastBuildMs_ = msSince(begin);
    // True only when every affected program was swapped in; the errors of the others stay until
    // they build.
    return allBuilt;
}

void ShaderSources::reflectAll(DemoGraph& graph) const {
    // Reflects the uniforms of each program from 0 to ProgramCount - 1.
    for (int32_t program = 0; program < ProgramCount; ++program) reflectUniforms(graph, program);
}

std::vector<SourceError> ShaderSources::errors() const {
    std::vector<SourceError> all;
    // Returned in key order, so the description's error comes before any program's.
    for (const auto& [program, error] : errors_) all.push_back(error);
    return all;
}

}  // namespace vantrel::director
