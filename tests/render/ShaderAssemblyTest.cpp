// The shader-assembly library of the tools against what the build embeds, the derived
// slot and unit tables against the rows the programs' interfaces call for, and the
// #line markers on the real driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "render/BindingUnitTable.h"
#include "render/ShaderProgramTable.h"
#include "render/UniformSlotTable.h"
#include "tests/support/HeadlessGl.h"
#include "tools/shaders/ProgramInterface.h"
#include "tools/shaders/ShaderAssembly.h"
#include "tools/shaders/ShaderDescription.h"
#include "tools/shaders/ShaderLogMapping.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using shaders::AssembledStage;
using shaders::ShaderDescription;
using Slot = std::pair<int32_t, int32_t>;  // location, components

// Reads the whole file as bytes; a file that cannot be opened yields an empty string.
std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Truncates the file and writes the text unchanged; binary mode keeps the newlines as given, so
// line counts taken from the text match the file on disk.
void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Loads the description from the shaders folder on the first call and shares it across all tests
// afterwards; a load failure is recorded in whichever test calls first, and the description is
// returned as the call left it.
const ShaderDescription& description() {
    static const ShaderDescription loaded = [] {
        ShaderDescription d;
        std::string error;
        EXPECT_TRUE(shaders::loadShaderDescription(VANTREL_SHADERS_DIR, d, error)) << error;
        return d;
    }();
    return loaded;
}

// Assembles every stage of `program` from `dir` using the shared description; on failure the error
// is recorded and the vector is returned as the call left it.
std::vector<AssembledStage> assembled(int32_t program, const std::string& dir = VANTREL_SHADERS_DIR) {
    std::vector<AssembledStage> stages;
    std::string error;
    EXPECT_TRUE(shaders::assembleProgram(dir, description(), program, stages, error)) << error;
    return stages;
}

TEST(ShaderAssemblyTest, TheLibraryAssemblesEveryStageByteForByteAsTheBuildEmbedsAndWrites) {
    ASSERT_EQ(description().programCount, ProgramCount);
    // cursor walks the flat stage table, where each program's stages follow those of the program
    // before; at the end it must equal the table's total.
    int32_t cursor = 0;
    for (int32_t p = 0; p < ProgramCount; ++p) {
        SCOPED_TRACE("program " + std::to_string(p));
        const std::vector<AssembledStage> stages = assembled(p);
        ASSERT_EQ(static_cast<int32_t>(stages.size()), ProgramStageCounts[p]);
        for (const AssembledStage& stage : stages) {
            const ShaderStage& embedded = ShaderStageTable[cursor++];
            EXPECT_EQ(stage.type, embedded.type) << stage.file;
            // Comparing through EXPECT_TRUE reports only the file name on a mismatch, not the two
            // whole texts.
            EXPECT_TRUE(stage.text == embedded.source) << stage.file << " differs from the embedded text";
            EXPECT_TRUE(stage.text == fileText(fs::path(VANTREL_SHADER_STAGE_DIR) / stage.file))
                << stage.file << " differs from build/shaders/" << stage.file;
        }
    }
    EXPECT_EQ(cursor, ShaderStageCount);
}

// The slots and units each program's interface calls for, written out program by program.
std::vector<Slot> expectedSlots(int32_t program) {
    // Shared by lens dirt, motion blur and occlusion, and also the first four rows of the chair.
    const std::vector<Slot> camera = {{1, 3}, {2, 3}, {3, 3}, {4, 1}};
    const std::vector<Slot> bokeh = {{9, 1}, {10, 1}, {11, 1}, {12, 1}};
    // The bent chair's full order; the other scenes are edits of it.
    const std::vector<Slot> chair = {
        {1, 3},   {2, 3},   {3, 3},   {4, 1},   {777, 2}, {778, 2}, {1023, 1}, {1020, 1}, {217, 1}, {218, 1},
        {219, 1}, {220, 1}, {221, 1}, {222, 1}, {214, 3}, {215, 4}, {211, 3},  {212, 4},  {216, 3}, {24, 1},
        {32, 1},  {19, 1},  {27, 3},  {29, 1},  {30, 3},  {34, 1},  {53, 1},   {10, 1},   {11, 1},  {12, 1},
        {13, 1},  {14, 1},  {15, 1},  {25, 1},  {42, 1},  {43, 1},  {44, 1},   {45, 1},   {46, 1},  {18, 1},
        {26, 1},  {38, 1},  {39, 1},  {40, 1},  {35, 1},  {1010, 1}, {1011, 1}, {20, 1},  {21, 1},  {22, 1},
        {23, 1},  {570, 1}, {571, 1}, {572, 1}, {573, 1}, {574, 3}, {575, 3},  {576, 3},  {650, 3}, {651, 3},
        {652, 3}, {653, 3}, {654, 3}, {655, 3}, {656, 3}, {657, 3}, {658, 3},  {659, 3},  {665, 1}, {660, 1},
        {661, 1}, {662, 1}, {663, 3}, {664, 1}, {667, 1}, {200, 1}, {201, 3},  {202, 3},  {203, 1}, {204, 4},
        {205, 3}, {206, 1}, {207, 1}, {208, 1}, {209, 1}, {210, 1}, {993, 3},  {994, 3},  {995, 1}, {996, 3}};
    // 13, 14: 213 in place of 217..222 (chair entries 8..13).
    std::vector<Slot> sticks(chair.begin(), chair.begin() + 8);
    // The chair has 90 rows; dropping six and adding 213 leaves 90 - 6 + 1 = 85, the count given
    // for programs 13 and 14.
    sticks.push_back({213, 1});
    sticks.insert(sticks.end(), chair.begin() + 14, chair.end());
    // 15: the tree's eight after 213, without the spot light (the last four).
    std::vector<Slot> tree(sticks.begin(), sticks.begin() + 9);
    tree.insert(tree.end(), {{217, 1}, {222, 1}, {223, 1}, {224, 1}, {218, 1}, {219, 1}, {220, 1}, {221, 1}});
    tree.insert(tree.end(), sticks.begin() + 9, sticks.end() - 4);
    // 16: 15 without the tree's eight and without 216.
    std::vector<Slot> slats(tree.begin(), tree.begin() + 9);
    // Index 17 is the first row after the tree's eight (indices 9..16); with 216 filtered out this
    // gives 9 + (89 - 17) - 1 = 80 rows.
    for (auto s = tree.begin() + 17; s != tree.end(); ++s) {
        if (s->first != 216) slats.push_back(*s);
    }
    std::vector<Slot> lensDirt = camera;
    lensDirt.insert(lensDirt.end(), {{820, 1}, {816, 1}, {814, 1}, {811, 1}, {819, 1}, {821, 1}, {660, 1}, {661, 1},
                                     {662, 1}, {663, 3}, {664, 1}, {667, 1}});
    std::vector<Slot> motionBlur = camera;
    motionBlur.insert(motionBlur.end(), {{991, 1}, {20, 1}, {11, 3}, {12, 3}, {13, 3}});
    std::vector<Slot> occlusion = camera;
    occlusion.insert(occlusion.end(),
                     {{15, 1}, {18, 1}, {19, 1}, {11, 1}, {12, 1}, {13, 1}, {17, 1}, {14, 1}});
    const std::vector<Slot> grading = {{900, 3}, {901, 3}, {902, 3}, {903, 1}, {904, 1}, {905, 1},
                                       {992, 1}, {993, 1}, {994, 1}, {929, 3}, {930, 3}, {931, 1},
                                       {932, 1}, {809, 1}, {807, 1}, {808, 1}};
    // Programs 3 and 4 share the bokeh rows, and 13 and 14 the sticks rows; every index past 16,
    // program 17 here, expects the single row {300, 1}.
    switch (program) {
        case 0: return {{102, 1}};
        case 1: return {{200, 1}};
        case 2: return {{13, 1}};
        case 3:
        case 4: return bokeh;
        case 5: return lensDirt;
        case 6: return {};
        case 7: return {{202, 1}, {204, 1}, {205, 1}};
        case 8: return motionBlur;
        case 9: return {{200, 1}, {201, 1}};
        case 10: return occlusion;
        case 11: return grading;
        case 12: return chair;
        case 13:
        case 14: return sticks;
        case 15: return tree;
        case 16: return slats;
        default: return {{300, 1}};
    }
}

// Units are listed in the order the interface declares them, not sorted: program 17 ends on unit
// 0, and program 5 uses only unit 1. The list sizes add up to 32, the total checked below.
const std::vector<int32_t> ExpectedUnits[ProgramCount] = {
    {0}, {0, 1}, {0, 1, 2}, {0}, {0, 1, 2}, {1}, {0}, {0, 1}, {0}, {0, 1}, {0, 1}, {0}, {0}, {0}, {0}, {0}, {0},
    {1, 2, 3, 4, 5, 6, 0},
};

TEST(ShaderAssemblyTest, DerivedSlotAndUnitTablesHoldTheRowsEachProgramCallsFor) {
    // These counts check expectedSlots itself and also accumulate each program's start offset in
    // the flat table.
    const int32_t slotCounts[ProgramCount] = {1, 1, 1, 4, 4, 16, 0, 3, 9, 2, 12, 16, 90, 85, 85, 89, 80, 1};
    int32_t slotStart = 0;
    int32_t unitStart = 0;
    for (int32_t p = 0; p < ProgramCount; ++p) {
        SCOPED_TRACE("program " + std::to_string(p));
        const std::vector<Slot> expected = expectedSlots(p);
        ASSERT_EQ(static_cast<int32_t>(expected.size()), slotCounts[p]) << "the expected rows themselves";

        // The table the production embeds, derived by the build.
        std::vector<Slot> embedded;
        for (int32_t k = 0; k < uniformSlotCount(p); ++k) {
            embedded.push_back({uniformSlot(p, k).location, uniformSlot(p, k).components});
        }
        EXPECT_EQ(embedded, expected);
        std::vector<int32_t> units;
        for (int32_t k = 0; k < bindingUnitCount(p); ++k) units.push_back(bindingUnit(p, k));
        EXPECT_EQ(units, ExpectedUnits[p]);
        // Each start must equal the sum of the earlier programs' counts, so the rows are stored
        // flat in program order with no gaps.
        EXPECT_EQ(UniformSlotTable::start[p], slotStart);
        EXPECT_EQ(BindingUnitTable::start[p], unitStart);
        slotStart += slotCounts[p];
        unitStart += static_cast<int32_t>(ExpectedUnits[p].size());

        // The same rule in the library, from the pieces on disk.
        shaders::ProgramInterface derived;
        std::string error;
        // The library derives the interface again from freshly assembled stages, so the library
        // and the build-embedded tables are held to the same rows.
        ASSERT_TRUE(shaders::deriveProgramInterface(assembled(p), derived, error)) << error;
        std::vector<Slot> slots;
        for (const UniformSlot& s : derived.slots) slots.push_back({s.location, s.components});
        EXPECT_EQ(slots, expected);
        EXPECT_EQ(derived.units, ExpectedUnits[p]);
    }
    // After the loop, slotStart is the sum of all the counts.
    EXPECT_EQ(UniformSlotTable::total, slotStart);
    // The sum of the ExpectedUnits sizes.
    EXPECT_EQ(BindingUnitTable::total, 32);
}

TEST(ShaderAssemblyTest, DerivationSkipsCommentsAndRepeatsAndRejectsUnfillableDefaults) {
    struct Case {
        const char* text;
        std::vector<Slot> slots;
        std::vector<int32_t> units;
        bool ok;
    };
    // Case 1 keeps only the defaulted uniforms, 5 as vec3 (3) and 8 as vec4 (4), skips the
    // commented-out 7 and allows loose spacing. Case 2 keeps sampler, image and buffer bindings in
    // first-seen order and drops the repeated 3. Case 3 keeps a repeated declaration once. Case 4
    // has a defaulted int, which is rejected with an error naming its location.
    const Case cases[] = {
        {"layout(location = 5) uniform vec3 a = vec3(1.0);\nlayout(location = 6) uniform float b;\n"
         "// layout(location = 7) uniform float c = 1.0;\n  layout( location=8 )uniform vec4 d=vec4(0.0);\n",
         {{5, 3}, {8, 4}}, {}, true},
        {"layout(binding = 3) uniform sampler2D x;\nlayout(binding = 1, rgba16f) uniform image3D y;\n"
         "layout(std430, binding = 2) buffer Z { float z[]; };\nlayout(binding = 3) uniform sampler2D again;\n",
         {}, {3, 1, 2}, true},
        {"layout(location = 4) uniform float a = 1.0;\nlayout(location = 4) uniform float a = 1.0;\n", {{4, 1}}, {}, true},
        {"layout(location = 9) uniform int level = 2;\n", {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        AssembledStage stage;
        stage.file = "test.frag";
        stage.text = c.text;
        shaders::ProgramInterface derived;
        std::string error;
        // A result that differs from the case stops the whole test, since the checks after it
        // assume the outcome matched.
        ASSERT_EQ(shaders::deriveProgramInterface({stage}, derived, error), c.ok) << error;
        if (!c.ok) {
            EXPECT_NE(error.find("location 9"), std::string::npos) << error;
            continue;
        }
        std::vector<Slot> slots;
        for (const UniformSlot& s : derived.slots) slots.push_back({s.location, s.components});
        EXPECT_EQ(slots, c.slots);
        EXPECT_EQ(derived.units, c.units);
    }
}

TEST(ShaderAssemblyTest, AChangedPieceNamesExactlyTheProgramsThatUseIt) {
    struct Case {
        const char* piece;
        std::vector<int32_t> programs;
    };
    // Every program except 0, 3 and 4.
    const std::vector<int32_t> library = {1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    const Case cases[] = {
        {"post/SharedLibrary.glsl", library},
        {"post/Luma.glsl", library},
        {"post/Noise.glsl", {1, 5, 11, 12, 13, 14, 15, 16}},
        {"post/Noise1i.glsl", {5, 11, 13, 16}},
        {"post/KarisWeight.glsl", {6, 17}},
        {"post/PMod2.glsl", {5}},
        {"scene/FBox.glsl", {12, 13, 14, 16}},
        {"scene/FCylinder.glsl", {15}},
        {"scene/PModInterval1.glsl", {15, 16}},
        {"scene/Sky.glsl", {12, 13, 14, 15, 16}},
        {"scene/SpotLight.glsl", {12, 13, 14}},
        {"scene/BarkColour.glsl", {12, 13, 14, 15}},
        {"post/FullScreen.vert.glsl", {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
        {"post/Scopes.geom.glsl", {0}},
        {"post/BokehSecondPass.frag.glsl", {4}},
        {"scene/TemporalFilter.frag.glsl", {17}},
        {"scene/NoSuchPiece.glsl", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(description().programsUsing(c.piece), c.programs) << c.piece;
    }
    // Every piece of a program appears in its source-string table, and nothing else does.
    for (int32_t p = 0; p < ProgramCount; ++p) {
        std::vector<std::string> used;
        for (const AssembledStage& stage : assembled(p)) {
            // Collects the distinct stage sources, skipping the empty entry for the text before
            // the first piece; both lists are sorted before the comparison, so only membership
            // counts.
            for (const std::string& piece : stage.sources) {
                if (!piece.empty() && std::find(used.begin(), used.end(), piece) == used.end()) used.push_back(piece);
            }
        }
        std::vector<std::string> listed = description().piecesOf(p);
        std::sort(used.begin(), used.end());
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(used, listed) << "program " << p;
    }
}

TEST(ShaderAssemblyTest, FaultyDescriptionsNameTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const char* library = "library post/SharedLibrary.glsl\n";
    const Case cases[] = {
        {"0 vertex a.vert no - - x.glsl\n", "no library line"},
        {"library a b\n", "Programs.txt:1: library takes one piece"},
        {"\n0 vertex a.vert no - - @missing\n", "Programs.txt:3: unknown group @missing"},
        {"0 pixel a.vert no - - x.glsl\n", "Programs.txt:2: stage must be"},
        {"x vertex a.vert no - - x.glsl\n", "Programs.txt:2: program must be"},
        {"3-1 vertex a.vert no - - x.glsl\n", "Programs.txt:2: empty program range"},
        {"0 vertex a.txt no - - x.glsl\n", "Programs.txt:2: file must be"},
        {"0 vertex a.vert maybe - - x.glsl\n", "Programs.txt:2: library must be yes or no"},
        {"0 vertex a.vert no x.glsl - y.glsl\n", "Programs.txt:2: insertions go into the library"},
        {"0 vertex a.vert no - -\n", "Programs.txt:2: expected at least 6 words"},
        {"0 vertex a.vert no - - x.glsl\n0 fragment a.vert no - - y.glsl\n", "Programs.txt:3: a.vert is made by"},
        {"1 vertex a.vert no - - x.glsl\n", "program 0 has no stage"},
    };
    for (const Case& c : cases) {
        ShaderDescription out;
        std::string error;
        // Cases that already begin with a library line, and the one testing its absence, are used
        // as they stand.
        const std::string text = std::string(c.text).rfind("library", 0) == 0 || std::string(c.error) == "no library line"
                                     ? std::string(c.text)
                                     : library + std::string(c.text);
        EXPECT_FALSE(shaders::parseShaderDescription(text, out, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error;
        EXPECT_TRUE(out.stages.empty()) << "a faulty description leaves the output alone";
    }
}

TEST(ShaderAssemblyTest, LogLinesOfBothDriverStylesMapToPieceAndLine) {
    AssembledStage stage;
    stage.sources = {"", "post/SharedLibrary.glsl", "scene/FBox.glsl", "scene/Sky.glsl"};
    struct Case {
        const char* line;
        const char* piece;
        int32_t number;
        const char* message;
    };
    // Piece n's lines count from n * 10000 + 1; Mesa reports source string 0 for all.
    const Case cases[] = {
        {"0:1(5): error: `foo' undeclared", "", 0, "0:1(5): error: `foo' undeclared"},  // the #version line
        {"0:30040(17): error: syntax error, unexpected IDENTIFIER", "scene/Sky.glsl", 40,
         "error: syntax error, unexpected IDENTIFIER"},
        {"3:30040(17): error: the same with its source number", "scene/Sky.glsl", 40,
         "error: the same with its source number"},
        {"0:20007: warning: unused", "scene/FBox.glsl", 7, "warning: unused"},
        {"1(10123) : error C1008: undefined variable \"x\"", "post/SharedLibrary.glsl", 123,
         "error C1008: undefined variable \"x\""},
        {"0(10009) : error C0000: syntax error", "post/SharedLibrary.glsl", 9, "error C0000: syntax error"},
        {"0:90003(1): error: beyond the table", "", 0, "0:90003(1): error: beyond the table"},
        {"error: linking failed", "", 0, "error: linking failed"},
    };
    for (const Case& c : cases) {
        // The two trailing newlines check that empty lines produce no message, so each case maps
        // to exactly one.
        const std::vector<shaders::ShaderLogMessage> mapped = shaders::mapShaderLog(std::string(c.line) + "\n\n", stage);
        ASSERT_EQ(mapped.size(), 1u) << c.line;
        EXPECT_EQ(mapped[0].piece, c.piece) << c.line;
        EXPECT_EQ(mapped[0].line, c.number) << c.line;
        EXPECT_EQ(mapped[0].message, c.message) << c.line;
    }
}

// Breaks one line of a piece in a copy of the shaders folder, compiles the program's
// stage on the driver and maps the first error back.
class BrokenPieceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::useHeadlessGl(16, 16));
        // The copy's name carries the process id, so separate test processes do not share a
        // folder; any copy left from an earlier run is removed before copying.
        dir_ = fs::temp_directory_path() / ("vantrel-broken-shaders-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::copy(VANTREL_SHADERS_DIR, dir_, fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

// The first compile error of `stage`, mapped; an empty message when it compiles.
shaders::ShaderLogMessage firstError(const AssembledStage& stage) {
    const GLuint shader = gl.glCreateShader(stage.type);
    const char* text = stage.text.c_str();
    gl.glShaderSource(shader, 1, &text, nullptr);
    gl.glCompileShader(shader);
    GLint status = GL_FALSE;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    // The log is read into 1 << 16 = 65536 bytes of NULs and cut at the first NUL, so an empty log
    // stays empty.
    std::string log(1 << 16, '\0');
    gl.glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    gl.glDeleteShader(shader);
    log.resize(log.find('\0'));
    // A successful compile returns the default message, whose empty text the mended check expects.
    if (status == GL_TRUE) return {};
    // Warnings are passed over and the first message containing "error" is returned; if none does,
    // the raw log comes back with no piece.
    for (const shaders::ShaderLogMessage& m : shaders::mapShaderLog(log, stage)) {
        if (m.message.find("error") != std::string::npos) return m;
    }
    return {"", 0, "unmapped: " + log};
}

TEST_F(BrokenPieceTest, DriverErrorsPointAtTheBrokenPieceAndLine) {
    // Line counts and the insertion marker are read off the pieces here, independently
    // of the assembly.
    const auto lineCount = [](const std::string& text) {
        return static_cast<int32_t>(std::count(text.begin(), text.end(), '\n'));
    };
    const std::string library = fileText(fs::path(VANTREL_SHADERS_DIR) / "post/SharedLibrary.glsl");
    const size_t capsule = library.find("//@insert after-capsule\n");
    ASSERT_NE(capsule, std::string::npos);
    // The line after the marker, as numbered in the library file itself.
    const int32_t afterCapsule = lineCount(library.substr(0, capsule)) + 2;

    struct Case {
        int32_t program;
        const char* piece;
        int32_t line;  // 0: append after the last line
    };
    const Case cases[] = {
        {12, "scene/Sky.glsl", 0},                     // a piece late in a scene program
        {12, "scene/FBox.glsl", 0},                    // inserted into the library after vmin
        {15, "post/SharedLibrary.glsl", afterCapsule},  // the library after an insertion
        {5, "post/SharedLibrary.glsl", afterCapsule},  // the same line after another insertion
        {8, "post/MotionBlur.frag.glsl", 0},           // the program's own piece
        {1, "post/BlueNoise.comp.glsl", 0},            // a compute stage
        {3, "post/FullScreen.vert.glsl", 0},           // the shared vertex stage
        {0, "post/Scopes.geom.glsl", 0},               // a stage without the library
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.piece) + " in program " + std::to_string(c.program));
        const fs::path path = dir_ / c.piece;
        const std::string original = fileText(path);
        std::string text = original;
        int32_t broken = c.line;
        const std::string bad = "float brokenHere = notDeclaredAnywhere;\n";
        if (broken == 0) {
            // Appending after the final newline gives the new line the number count + 1.
            broken = lineCount(original) + 1;
            text += bad;
        } else {
            size_t at = 0;
            // Skips broken - 1 newlines to reach the start of that line, so the bad text takes
            // that number and the old line moves down one.
            for (int32_t l = 1; l < broken; ++l) at = text.find('\n', at) + 1;
            text.insert(at, bad);
        }
        writeFile(path, text);

        const std::vector<AssembledStage> stages = assembled(c.program, dir_.string());
        bool found = false;
        for (const AssembledStage& stage : stages) {
            // Only stages whose source table lists the piece are compiled and checked for this
            // case.
            if (std::find(stage.sources.begin(), stage.sources.end(), c.piece) == stage.sources.end()) continue;
            found = true;
            const shaders::ShaderLogMessage error = firstError(stage);
            EXPECT_EQ(error.piece, c.piece) << error.message;
            EXPECT_EQ(error.line, broken) << error.message;
        }
        EXPECT_TRUE(found) << "the piece is in the program";
        // Restoring the text before the next case means each case breaks exactly one piece.
        writeFile(path, original);
        // Mended, every stage compiles again.
        for (const AssembledStage& stage : assembled(c.program, dir_.string())) {
            EXPECT_EQ(firstError(stage).message, "") << stage.file;
        }
    }
}

}  // namespace
}  // namespace vantrel
