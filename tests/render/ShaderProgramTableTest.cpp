/*
 * Checks the build-generated program tables against the GLSL they were made from and against a
 * live GL driver. Uniform slots and binding units sit flat in program order behind uniformSlot,
 * bindingUnit and their counts; slotsOf and unitsOf turn them back into per-program lists, and
 * sourceOf joins a program's stages from ShaderStageTable. The tests cover counts and offsets, the
 * scene programs' derivation from program 12's order, stage order and the shared vertex text,
 * where the library and its insertions land, a regex re-derivation of slots and units from the
 * source, and whether each built program really has those uniforms and units active.
 */
#include "render/ShaderProgramTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "graph/DemoGraph.h"
#include "render/BindingUnitTable.h"
#include "render/RenderTarget.h"
#include "render/UniformSlotTable.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/HeadlessGl.h"
#include "tests/support/ProgramStages.h"

namespace vantrel {
namespace {

using Slot = std::pair<int32_t, int32_t>;  // location, components

std::vector<Slot> slotsOf(int32_t program) {
    std::vector<Slot> slots;
    for (int32_t k = 0; k < uniformSlotCount(program); ++k) {
        const UniformSlot s = uniformSlot(program, k);
        slots.push_back({s.location, s.components});
    }
    return slots;
}

std::vector<int32_t> unitsOf(int32_t program) {
    std::vector<int32_t> units;
    for (int32_t k = 0; k < bindingUnitCount(program); ++k) units.push_back(bindingUnit(program, k));
    return units;
}

// The GLSL text of every stage of `program`, in stage-table order.
std::string sourceOf(int32_t program) {
    // A program's stages are consecutive rows of the stage table, starting at the row
    // test::firstStageOf gives.
    const int32_t first = test::firstStageOf(program);
    std::string text;
    for (int32_t s = 0; s < ProgramStageCounts[program]; ++s) text += ShaderStageTable[first + s].source;
    return text;
}

TEST(UniformSlotTableTest, ProgramsHaveTheirSlotCountsStoredFlatInProgramOrder) {
    const int32_t expected[ProgramCount] = {1, 1, 1, 4, 4, 16, 0, 3, 9, 2, 12, 16, 90, 85, 85, 89, 80, 1};
    int32_t start = 0;
    for (int32_t p = 0; p < ProgramCount; ++p) {
        EXPECT_EQ(uniformSlotCount(p), expected[p]) << "program " << p;
        EXPECT_EQ(UniformSlotTable::start[p], start) << "program " << p << " starts after the earlier ones";
        start += expected[p];
    }
    EXPECT_EQ(UniformSlotTable::total, start);
    // Indices outside 0..17 yield no rows rather than another program's.
    EXPECT_EQ(uniformSlotCount(-1), 0);
    EXPECT_EQ(uniformSlotCount(18), 0);
}

TEST(UniformSlotTableTest, SceneProgramsDeriveFromTheBentChairOrder) {
    const std::vector<Slot> chair = slotsOf(12);
    // The eight rows every scene program opens with: the camera rows, then 777, 778, 1023 and
    // 1020.
    const std::vector<Slot> cameraAndPass = {{1, 3}, {2, 3}, {3, 3}, {4, 1}, {777, 2}, {778, 2}, {1023, 1}, {1020, 1}};
    for (int32_t p = 12; p <= 16; ++p) {
        const std::vector<Slot> slots = slotsOf(p);
        ASSERT_GE(slots.size(), cameraAndPass.size());
        EXPECT_TRUE(std::equal(cameraAndPass.begin(), cameraAndPass.end(), slots.begin())) << "program " << p;
    }

    // 13 and 14: holz_time (213) in place of the six bend entries 217..222.
    std::vector<Slot> sticks = chair;
    auto bends = std::find(sticks.begin(), sticks.end(), Slot{217, 1});
    ASSERT_NE(bends, sticks.end());
    // Confirms the six bend rows are consecutive before erasing them; erase returns the position
    // where 213 then goes.
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(bends[i], (Slot{217 + i, 1}));
    bends = sticks.erase(bends, bends + 6);
    sticks.insert(bends, Slot{213, 1});
    EXPECT_EQ(slotsOf(13), sticks);
    EXPECT_EQ(slotsOf(14), sticks);

    // 15: the tree's eight after 213, without the spot light's last four entries.
    std::vector<Slot> tree = sticks;
    auto time = std::find(tree.begin(), tree.end(), Slot{213, 1}) + 1;
    tree.insert(time, {{217, 1}, {222, 1}, {223, 1}, {224, 1}, {218, 1}, {219, 1}, {220, 1}, {221, 1}});
    // The fourth row from the end, the first of the four removed, must be {993, 3}; removing them
    // leaves 89 rows.
    ASSERT_EQ(tree.end()[-4], (Slot{993, 3}));
    tree.resize(tree.size() - 4);
    EXPECT_EQ(slotsOf(15), tree);

    // 16: 15 without the tree and without the bark colour.
    std::vector<Slot> slats;
    for (const Slot& s : tree) {
        // Removing the eight rows 217..224 and the single 216 takes the 89 rows down to 80.
        const bool treeOrBark = (s.first >= 217 && s.first <= 224) || s.first == 216;
        if (!treeOrBark) slats.push_back(s);
    }
    EXPECT_EQ(slotsOf(16), slats);
}

TEST(BindingUnitTableTest, UnitsAreStoredFlatWithTheTemporalFilterEndingOnUnitZero) {
    const int32_t expectedCounts[ProgramCount] = {1, 2, 3, 1, 3, 1, 1, 2, 1, 2, 2, 1, 1, 1, 1, 1, 1, 7};
    int32_t start = 0;
    for (int32_t p = 0; p < ProgramCount; ++p) {
        EXPECT_EQ(bindingUnitCount(p), expectedCounts[p]) << "program " << p;
        EXPECT_EQ(BindingUnitTable::start[p], start);
        start += expectedCounts[p];
    }
    // The sum of the counts above.
    EXPECT_EQ(BindingUnitTable::total, 32);
    EXPECT_EQ(unitsOf(17), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 0})) << "the seventh resource goes to unit 0";
    EXPECT_EQ(unitsOf(5), (std::vector<int32_t>{1})) << "lens dirt reads the pyramid on unit 1";
}

TEST(ShaderStageTableTest, ProgramsTakeTheirStagesInOrderAndShareTheFullScreenVertexText) {
    int32_t total = 0;
    for (int32_t p = 0; p < ProgramCount; ++p) total += ProgramStageCounts[p];
    EXPECT_EQ(total, ShaderStageCount);
    EXPECT_EQ(ShaderStageTable[0].type, static_cast<uint32_t>(GL_VERTEX_SHADER));
    EXPECT_EQ(ShaderStageTable[1].type, static_cast<uint32_t>(GL_GEOMETRY_SHADER));
    EXPECT_EQ(ShaderStageTable[2].type, static_cast<uint32_t>(GL_FRAGMENT_SHADER));
    EXPECT_EQ(ShaderStageTable[3].type, static_cast<uint32_t>(GL_COMPUTE_SHADER));
    for (int32_t p = 2; p < ProgramCount; ++p) {
        // Programs 0 and 1 hold rows 0..2 and row 3, so from program 2 on each takes a vertex and
        // a fragment row; program p starts at 4 + 2 (p - 2), e.g. program 17 at 34.
        const int32_t first = 4 + 2 * (p - 2);
        EXPECT_EQ(ShaderStageTable[first].type, static_cast<uint32_t>(GL_VERTEX_SHADER)) << "program " << p;
        // The texts are compared, not the pointers.
        EXPECT_STREQ(ShaderStageTable[first].source, ShaderStageTable[4].source) << "program " << p;
        EXPECT_EQ(ShaderStageTable[first + 1].type, static_cast<uint32_t>(GL_FRAGMENT_SHADER)) << "program " << p;
    }
    for (const ShaderStage& stage : ShaderStageTable) {
        // rfind at position 0 tests only for a prefix.
        EXPECT_EQ(std::string(stage.source).rfind("#version 430\n", 0), 0u);
    }
}

TEST(ShaderStageTableTest, SharedLibraryHeadsEveryMainStageButTheScopesAndTheBokehPasses) {
    // The library's first and last definitions and the luma weights after it, and where
    // the insertions land. The scopes (0) and the two bokeh passes (3, 4) stand alone.
    for (int32_t p = 0; p < ProgramCount; ++p) {
        const bool library = p != 0 && p != 3 && p != 4;
        const std::string text = sourceOf(p);
        EXPECT_EQ(text.find("#define PI 3.14159265") != std::string::npos, library) << "program " << p;
        EXPECT_EQ(text.find("#define R45(p)") != std::string::npos, library) << "program " << p;
        EXPECT_EQ(text.find("const vec3 perceptionalLumaCoeff") != std::string::npos, library) << "program " << p;
    }
    struct Case {
        int32_t program;
        const char* function;
        const char* after;
        const char* before;
    };
    const Case cases[] = {
        {12, "float fBox(", "float vmin(vec4", "float fCapsule(vec3 p, float r"},
        {15, "float fCylinder(", "float vmin(vec4", "float fCapsule(vec3 p, float r"},
        {5, "vec2 pMod2(", "float fCapsule(vec3 p, vec3 a", "vec4 cubicI("},
        {16, "float pModInterval1(", "float fCapsule(vec3 p, vec3 a", "vec4 cubicI("},
    };
    for (const Case& c : cases) {
        const std::string text = sourceOf(c.program);
        const size_t at = text.find(c.function);
        ASSERT_NE(at, std::string::npos) << c.function << " in program " << c.program;
        // find returns the first occurrence, so the inserted definition must lie after the `after`
        // marker and before the `before` marker.
        EXPECT_LT(text.find(c.after), at) << c.function;
        EXPECT_GT(text.find(c.before), at) << c.function;
    }
    EXPECT_EQ(sourceOf(2).find("float fBox("), std::string::npos) << "insertions only where a program uses them";
}

TEST(ShaderStageTableTest, SlotsAreTheDefaultedLocationUniformsAndUnitsTheBindingsOfEachSource) {
    // Group 1 captures the location, group 2 the type and group 3 the `=` of a default; \s also
    // matches newlines, so a declaration split across lines still matches.
    const std::regex uniform(R"(layout\s*\(\s*location\s*=\s*(\d+)\s*\)\s*uniform\s+(\w+)\s+\w+\s*(=)?)");
    const std::regex binding(R"(layout\s*\(\s*binding\s*=\s*(\d+))");
    const std::map<std::string, int32_t> components = {{"float", 1}, {"vec2", 2}, {"vec3", 3}, {"vec4", 4}};
    for (int32_t p = 0; p < ProgramCount; ++p) {
        SCOPED_TRACE("program " + std::to_string(p));
        const std::string text = sourceOf(p);
        std::set<Slot> declared;
        for (auto m = std::sregex_iterator(text.begin(), text.end(), uniform); m != std::sregex_iterator(); ++m) {
            if (!(*m)[3].matched) continue;  // no default: engine-set or never set
            ASSERT_TRUE(components.count((*m)[2].str())) << "defaulted uniform of type " << (*m)[2];
            declared.insert({std::stoi((*m)[1].str()), components.at((*m)[2].str())});
        }
        const std::vector<Slot> slots = slotsOf(p);
        EXPECT_EQ(declared, std::set<Slot>(slots.begin(), slots.end()));
        // The set comparison ignores order and repeats, so the size check adds that the slot list
        // repeats no row.
        EXPECT_EQ(declared.size(), slots.size()) << "no location twice in the slot list";

        std::set<int32_t> bound;
        for (auto m = std::sregex_iterator(text.begin(), text.end(), binding); m != std::sregex_iterator(); ++m) {
            bound.insert(std::stoi((*m)[1].str()));
        }
        const std::vector<int32_t> units = unitsOf(p);
        EXPECT_EQ(bound, std::set<int32_t>(units.begin(), units.end()));
    }
}

// Uniforms the finished programs declare but never read: a driver may report them
// inactive, and the node then uploads into nothing. Placeholders read them all.
struct Exception {
    // A program and location allowed to be inactive; an empty why shares the reason given earlier
    // in its row.
    int32_t program;
    int32_t location;
    const char* why;
};
const Exception InactiveExceptions[] = {
    {5, 1, "lens dirt: the camera has no effect"},          {5, 2, ""},  {5, 3, ""},  {5, 4, ""},
    {5, 820, "lens dirt: the sun flare term is zero"},     {5, 814, ""}, {5, 819, ""}, {5, 821, ""},
    {5, 660, ""}, {5, 661, ""}, {5, 662, ""}, {5, 663, ""}, {5, 664, ""}, {5, 667, ""},
    {10, 15, "ambient occlusion: the draw distance is not read"},
    {11, 904, "grading: vibrance is not read"},            {11, 905, "grading: exposure is not read"},
};

// A slot may be inactive if it is in the shared scene list for programs 12 to 16, or if
// InactiveExceptions lists it for that program.
bool isException(int32_t program, int32_t location) {
    // The scene programs' declared-only parameters.
    static const std::set<int32_t> sceneDeclaredOnly = {12, 43, 44, 45, 39, 40, 20,  21,  22,
                                                        23, 24, 32, 27, 29, 30, 34, 200, 201, 203, 204};
    if (program >= 12 && program <= 16 && sceneDeclaredOnly.count(location)) return true;
    return std::any_of(std::begin(InactiveExceptions), std::end(InactiveExceptions),
                       [&](const Exception& e) { return e.program == program && e.location == location; });
}

TEST(ShaderProgramTableTest, EveryProgramBuildsAndReadsItsSlotsAndUnits) {
    const DemoGraph& graph = test::programGraph();
    std::set<uint32_t> names;
    for (int32_t p = 0; p < ProgramCount; ++p) {
        SCOPED_TRACE("program " + std::to_string(p));
        // An index with no program gives name 0, as the checks at the end show, so each valid
        // index must give a nonzero name.
        ASSERT_NE(programName(p), 0u);
        names.insert(programName(p));
        for (const Slot& slot : slotsOf(p)) {
            EXPECT_TRUE(hasActiveUniform(graph, p, slot.first) || isException(p, slot.first))
                << "slot location " << slot.first;
        }
        // Units that an active sampler or image uniform of the program is bound to.
        std::set<int32_t> activeUnits;
        GLint active = 0;
        gl.glGetProgramiv(programName(p), GL_ACTIVE_UNIFORMS, &active);
        for (GLint u = 0; u < active; ++u) {
            char name[256] = {};
            GLint size = 0;
            GLenum type = 0;
            gl.glGetActiveUniform(programName(p), u, sizeof name, nullptr, &size, &type, name);
            // The sampler and image types gathered here are 2D and 3D samplers and 3D images.
            const bool resource = type == GL_SAMPLER_2D || type == GL_SAMPLER_3D || type == GL_IMAGE_3D;
            if (!resource) continue;
            GLint unit = -1;
            // A sampler or image uniform's integer value is the unit it is bound to.
            unit = test::uniformInt(programName(p), gl.glGetUniformLocation(programName(p), name));
            activeUnits.insert(unit);
        }
        // Every table unit must be among the active ones; extra active units are allowed.
        for (int32_t unit : unitsOf(p)) EXPECT_TRUE(activeUnits.count(unit)) << "binding unit " << unit;
    }
    EXPECT_EQ(names.size(), 18u) << "eighteen distinct programs";
    EXPECT_EQ(programName(-1), 0u);
    EXPECT_EQ(programName(18), 0u);
}

TEST(ShaderProgramTableTest, LocationZeroIsNeverRecordedForAnyProgram) {
    const DemoGraph& graph = test::programGraph();
    for (int32_t p = 0; p < ProgramCount; ++p) {
        EXPECT_FALSE(hasActiveUniform(graph, p, 0)) << "program " << p;
        EXPECT_FALSE(hasActiveUniform(graph, p, -1)) << "program " << p;
    }
    // The scopes' brightness is read; its unset singleWaveform (location 1) is read too.
    EXPECT_TRUE(hasActiveUniform(graph, 0, 102));
    // Index 18 is one past the last program, so there is no list for it.
    EXPECT_FALSE(hasActiveUniform(graph, 18, 102)) << "no list for an index beyond the programs";
}

}  // namespace
}  // namespace vantrel
