/*
 * Tests the project tool from source text to evaluation: text is parsed into a graph, written as
 * four element streams (floats, shorts, words, bytes), loaded back through the checked loader,
 * printed as source again and evaluated at a beat. Most tests run these steps in process through
 * build(). The later ones run the tool binary through runTool, using temporary directories named
 * by process id. A large generated project, everythingSource, feeds the round-trip and damage
 * tests, and a separate test makes sure it uses every node type in the factory table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "base/PlayClock.h"
#include "data/project/EmbeddedProject.h"
#include "graph/DemoGraph.h"
#include "graph/NodeFactoryTable.h"
#include "graph/ProjectLoader.h"
#include "tools/project/ProjectEvaluation.h"
#include "tools/project/ProjectFiles.h"
#include "tools/project/ProjectSource.h"
#include "tools/project/ProjectWriter.h"

namespace vantrel {
namespace {

// Raw bit pattern of a float, because the float stream holds uint32_t words. This lets comparisons
// tell -0 from 0 and see NaN payloads; for example, bits(0.5f) is 0x3F000000.
uint32_t bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// EXPECT rather than ASSERT, because gtest's ASSERT macros need a void function. On failure only
// the first error is shown.
StreamSet build(const std::string& source) {
    ProjectDocument project;
    std::vector<std::string> errors;
    const bool ok = parseProjectSource(source, project, errors);
    EXPECT_TRUE(ok) << (errors.empty() ? "" : errors[0]);
    return writeProjectStreams(*project.graph);
}

// A clock feeding a multiply by 0.5, with end time 16 and the multiply as output. These two
// numbers are the two floats the next test expects.
const char* TwoNodeSource = R"(
end 16
output half
node clock BeatClock
  out float
node half Multiply
  in float clock.0
  in float 0.5
  out float
)";

TEST(ProjectTool, TwoNodeSourceBuildsTheDocumentedStreams) {
    const StreamSet s = build(TwoNodeSource);
    // The end time comes first in the float stream, then the constant input. The clock, having no
    // inputs, adds nothing.
    EXPECT_EQ(s.floats, (std::vector<uint32_t>{bits(16.0f), bits(0.5f)}));
    EXPECT_EQ(s.shorts, (std::vector<uint16_t>{2, 1, 0, 0, 0, 2, 1, 0, 0, 0}));
    EXPECT_EQ(s.words, (std::vector<uint32_t>{0}));
    EXPECT_EQ(s.bytes, (std::vector<uint8_t>{24, 20, 1, 1, 1, 1, 1, 1}));
}

// Every node type, every input kind, a node loop, pass-throughs (also the stored ones
// beyond the outputs), system values, all interpolations and blend modes, unknown
// codes, key flags 0..255, special floats and caption escapes.
std::string everythingSource() {
    // The end time 273.5 has a fraction, so a float end time must survive the round trip.
    std::string s = "end 273.5\noutput scopes\n";
    s += "node clock BeatClock\n  out float\n";
    s += "node frames FrameCounter\n  out float\n";
    s += "node sizes Value\n  in float 16\n  in float 16\n  in float 4\n  out float\n  out float\n  out float\n";
    // Nodes marked 'loop loop' take the keyword loop and then the controller's name, which here is
    // also loop. The controller's count is the constant 7.
    s += "node loop Loop\n  in int 7\n  out int\n";
    s += "node index IntToFloat loop loop\n  in int loop.0\n  out float\n";
    s += "node volumeA VolumeTexture loop loop\n  in int 16\n  in int 16\n  in int 4\n  out tex3d\n";
    s += "node volumeB VolumeTexture loop loop\n  in int 16\n  in int 16\n  in int 4\n  out tex3d\n";
    s += "node relax ComputeDispatch loop loop\n  in program 1\n  in int 16\n  in int 16\n  in int 4\n"
         "  in float index.0\n  in image3d volumeA.0\n  in image3d volumeB.0\n";
    s += "node noise Handle\n  in tex3d volumeB.0\n  out tex3d\n";
    // system.width and system.height feed the render target from system values rather than
    // constants.
    s += "node target RenderTarget\n  in int system.width\n  in int system.height\n  in int 2\n  in int 0\n"
         "  out framebuffer\n  out int\n  out int\n";
    // 'pass 1' makes this output a pass-through of input 1, the framebuffer; Clear's 'pass 4'
    // below likewise names its fifth input.
    s += "node colour AttachmentTexture\n  in int 0\n  in framebuffer target.0\n  out tex2d\n  out framebuffer pass 1\n";
    s += "node clear Clear\n  in float 0\n  in float 0\n  in float 0\n  in int 1\n  in framebuffer system.window\n"
         "  out framebuffer pass 4\n";
    s += "node ring Modulo\n  in float frames.0\n  in float 4\n  out float\n";
    s += "node slot Round\n  in float ring.0\n  out int\n";
    s += "node pick Select\n  in int 2\n  in int slot.0\n  in framebuffer target.0\n  in framebuffer clear.0\n"
         "  out framebuffer\n";
    s += "node copies Repeat\n  in framebuffer pick.0\n  out framebuffer\n  out framebuffer\n";
    // The first three floats are a NaN given as raw bits with a nonzero payload, negative zero,
    // and the smallest positive subnormal. Each must come back with the same bits.
    s += "node scene FramebufferPass\n  in program 16\n  in float bits:0x7fc00001\n  in float -0\n"
         "  in float 1.40129846e-45\n  in tex3d noise.0\n  in buffer 3\n  in image2d -1\n  in kind5 99\n"
         "  in framebuffer copies.0\n  out framebuffer pass 8\n";
    s += "node blend BlendPass\n  in program 4\n  in int 1\n  in tex2d colour.0\n  in framebuffer scene.0\n"
         "  out framebuffer pass 3\n";
    s += "node pass ShaderPass\n  in program 17\n  in int 1920\n  in int 810\n  in tex2d colour.0\n  in float inf\n"
         "  out tex2d\n  out tex2d\n";
    s += "node pyramid BlurPyramid\n  in program 6\n  in int 1920\n  in int 810\n  in tex2d pass.1\n  out tex2d\n";
    s += "node camera Camera\n";
    // All ten camera inputs link to anim.0, a node defined further down, so links may point
    // forward.
    for (int i = 0; i < 10; ++i) s += "  in float anim.0\n";
    for (int i = 0; i < 10; ++i) s += "  out float\n";
    s += "node previous Delay\n  in float camera.0\n  in float camera.1\n  out float\n";
    // This is a pass-through for output 1, past the node's single declared output, so it has no
    // 'out' line to sit on. The error table shows that a pass for a declared output must go on
    // that output's line.
    s += "node scale Multiply\n  in float system.7\n  in float 0.5\n  out float\n  pass 1 0\n";
    s += "node root Transform2D\n  in float 1\n  in float 0\n  in float 0\n  in float 1\n  in float 0\n  in float 0\n"
         "  in float 90\n  in float anim.1\n  in float anim.2\n  in float 0.1\n";
    for (int i = 0; i < 6; ++i) s += "  out float\n";
    s += "node title Caption\n";
    for (int i = 0; i < 6; ++i) s += "  in float root." + std::to_string(i) + "\n";
    s += "  in float 1\n  in float 0.5\n  in float 0.25\n  in float 0\n  in framebuffer blend.0\n";
    // Caption text with escaped quotes, a newline, a backslash and two hex escapes. The error
    // table shows that \x00 is refused.
    s += "  text \"Line \\\"one\\\"\\nback\\\\slash \\x7f\\x01\"\n";
    s += "node anim Animation\n  in float clock.0\n  in float 8\n  out float\n  out float\n  out float\n  out float\n";
    const char* interpolations[] = {"step", "linear", "catmullrom", "cosine", "hermite", "9", "-3"};
    const char* blends[] = {"set", "add", "multiply", "7"};
    // Seven clips. Interpolations go through five names, then the codes 9 and -3. Blend modes,
    // chosen by c % 4, cycle through set, add, multiply and the code 7, so unknown codes must
    // round-trip.
    for (int c = 0; c < 7; ++c) {
        s += "  clip " + std::to_string(c) + " 8.25 " + interpolations[c] + " " + blends[c % 4] + "\n";
        // Channels take a target output and a dimension. Target 0 with dimension 3 gets two keys,
        // the second with flags 209. Target 3 with dimension 0 gets a key with no values, and
        // dimension -2 gets no keys.
        s += "    channel 0 3\n      key 0 = 1 2 3\n      key 0.5 flags 209 = 4 5 6\n";
        s += "    channel 3 0\n      key 1 =\n";
        s += "    channel 3 -2\n";
    }
    s += "  clip -1 0 hermite set\n";
    // Key times and flags both run 0..255, split into three channels that start at flags 0, 100
    // and 200. For example, flags 3 writes "key 3 flags 3 = 0.750000", the std::to_string form of
    // 3 * 0.25.
    for (int flags = 0; flags < 256; ++flags) {
        if (flags % 100 == 0) s += "    channel 1 1\n";
        s += "      key " + std::to_string(flags) + " flags " + std::to_string(flags) + " = " + std::to_string(flags * 0.25) + "\n";
    }
    s += "node scopes Scopes\n  in program 0\n  in int 0\n  in int 0\n  in int 1729\n  in tex2d pyramid.0\n"
         "  in float 1\n  out tex2d\n";
    // Nothing links to spare, so an unreferenced node must also survive the round trip.
    s += "node spare Value\n  in float 3\n  out float\n";
    return s;
}

// Guards everythingSource. A node type added to the factory table but not to that source fails
// here by name.
TEST(ProjectTool, EveryNodeTypeIsUsedByTheRoundTripProject) {
    ProjectDocument project;
    std::vector<std::string> errors;
    ASSERT_TRUE(parseProjectSource(everythingSource(), project, errors)) << ::testing::PrintToString(errors);
    bool used[NodeTypeCount] = {};
    // Indexes by the type's integer value, so every node's type must be below NodeTypeCount.
    for (int32_t i = 0; i < project.graph->nodeCount(); ++i) used[static_cast<int32_t>(project.graph->nodes[i]->type)] = true;
    for (int32_t t = 0; t < NodeTypeCount; ++t) EXPECT_TRUE(used[t]) << NodeFactoryTable[t].name;
}

// The printed source names nodes its own way (the dump shows multiply1), so streams are compared
// instead of text with the original. The second check shows that printing is stable after one
// pass.
TEST(ProjectTool, DecompileThenBuildReproducesTheStreams) {
    const StreamSet built = build(everythingSource());

    DemoGraph loaded;
    std::string error;
    ASSERT_TRUE(loadProjectChecked(loaded, built.view(), nullptr, error)) << error;
    const std::string decompiled = printProjectSource(loaded);
    const StreamSet rebuilt = build(decompiled);
    EXPECT_EQ(rebuilt.floats, built.floats);
    EXPECT_EQ(rebuilt.shorts, built.shorts);
    EXPECT_EQ(rebuilt.words, built.words);
    EXPECT_EQ(rebuilt.bytes, built.bytes);

    // And the source of the rebuilt streams is the decompiled source again.
    DemoGraph reloaded;
    ASSERT_TRUE(loadProjectChecked(reloaded, rebuilt.view(), nullptr, error)) << error;
    EXPECT_EQ(printProjectSource(reloaded), decompiled);
}

TEST(ProjectTool, DamagedStreamsNeverReadOutsideTheirData) {
    // Random damage to a valid project: every load either fails with a message or gives
    // a graph that evaluates (memory checkers watch the reads in the sanitizer build).
    // The project's node loop is dissolved, since a loop count taken from damaged data
    // may be any number.
    std::string source = everythingSource();
    // Erases the 10 characters " loop loop" and keeps the newline, turning "node index IntToFloat
    // loop loop\n" into "node index IntToFloat\n". The search restarts from the start after each
    // erase.
    for (size_t at; (at = source.find(" loop loop\n")) != std::string::npos;) source.erase(at, 10);
    const StreamSet valid = build(source);
    // The fixed seed gives the same 3000 rounds on every run, so a failure reproduces.
    std::mt19937 random(117);
    int32_t loaded = 0;
    int32_t evaluated = 0;
    for (int32_t round = 0; round < 3000; ++round) {
        StreamSet damaged = valid;
        // Each round makes one to three hits, each of five kinds picked at random.
        for (int32_t hits = 1 + static_cast<int32_t>(random() % 3); hits > 0; --hits) {
            // Truncation can empty bytes, and then random() % size would divide by zero, so
            // hitting stops. The other three streams are never shortened.
            if (damaged.bytes.empty()) break;
            switch (random() % 5) {
            case 0: damaged.bytes[random() % damaged.bytes.size()] = static_cast<uint8_t>(random()); break;
            // Values from -8 to 55 stay near the range of counts and indices. Negative ones wrap
            // as uint16_t, for example -8 becomes 65528.
            case 1: damaged.shorts[random() % damaged.shorts.size()] = static_cast<uint16_t>(random() % 64 - 8); break;
            case 2: damaged.words[random() % damaged.words.size()] = static_cast<uint32_t>(random() % 2048); break;
            case 3: damaged.floats[random() % damaged.floats.size()] = static_cast<uint32_t>(random()); break;
            // Truncates to any shorter length, 0 included.
            default: damaged.bytes.resize(random() % damaged.bytes.size()); break;
            }
        }
        DemoGraph graph;
        std::string error;
        if (!loadProjectChecked(graph, damaged.view(), nullptr, error)) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        ++loaded;
        bool looped = false;
        // Damage to a loop controller index can bring a loop back. Such graphs count as loaded but
        // are not evaluated, because their count may be any number.
        for (int32_t i = 0; i < graph.nodeCount(); ++i) looped = looped || graph.nodes[i]->loopController != -1;
        if (!looped) {
            evaluateAtBeat(graph, 3.5);
            ++evaluated;
        }
    }
    // At least one damaged load must succeed, or evaluation was never reached.
    EXPECT_GT(loaded, 0);
    RecordProperty("loaded", loaded);
    RecordProperty("evaluated", evaluated);
}

TEST(ProjectTool, StreamFilesRoundTripAndRejectPartialElements) {
    // Several builds may run their tests on one machine at once.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vantrel-project-files-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left.
    std::filesystem::remove_all(dir);
    const StreamSet built = build(TwoNodeSource);
    std::string error;
    ASSERT_TRUE(writeStreamFiles(dir.string(), built, error)) << error;
    StreamSet read;
    ASSERT_TRUE(readStreamFiles(dir.string(), read, error)) << error;
    EXPECT_TRUE(read == built);

    // One appended byte gives shorts.bin an odd length.
    std::ofstream(dir / "shorts.bin", std::ios::binary | std::ios::app).put('x');
    EXPECT_FALSE(readStreamFiles(dir.string(), read, error));
    EXPECT_NE(error.find("not a whole number of 2-byte elements"), std::string::npos) << error;
    // A missing stream file also fails the read.
    std::filesystem::remove(dir / "words.bin");
    EXPECT_FALSE(readStreamFiles(dir.string(), read, error));
    std::filesystem::remove_all(dir);
}

TEST(ProjectTool, IntegersAreDecimalEvenWithALeadingZero) {
    // Octal would read 010 as 8.
    const StreamSet s = build("end 1\noutput a\nnode a Value\n  in int 010\n  in int -007\n  out int\n");
    // -7 is stored as its two's-complement word, 0xFFFFFFF9.
    EXPECT_EQ(s.words, (std::vector<uint32_t>{10, static_cast<uint32_t>(-7)}));
}

TEST(ProjectTool, BuildReportsErrorsWithTheirLine) {
    // {source, line, words of the message}
    const struct {
        std::string source;
        int line;
        const char* message;
    } rows[] = {
        {"end 1\nnode a Wobble\n", 2, "unknown node type 'Wobble'"},
        {"end 1\nnode a Value\n  in float b.0\n  out float\n", 3, "missing node 'b'"},
        {"end 1\nnode a Value\n  out float\nnode b Value\n  in float a.1\n", 5, "missing output"},
        {"end 1\nnode a Value\n" + [] {
             std::string in;
             for (int i = 0; i < 1025; ++i) in += "  in float 0\n";
             return in;
         }(),
         1027, "more than 1024 inputs"},
        {"end 1\nnode a Value\n" + [] {
             std::string out;
             for (int i = 0; i < 128; ++i) out += "  out float\n";
             return out;
         }(),
         130, "more than 127 outputs"},
        {"end 1\nnode s Select\n  in int 3\n  in int 0\n  in int 1\n  in int 2\n  out int\n", 2, "group size of 0"},
        {"end 1\nnode s Loop\n  in int 7\n  in int 0\n  in int 1\n  out int\n", 2, "group size of 0"},
        {"end 1\noutput 1\nnode a Value\n", 2, "output node must be -1 or a node"},
        {"end 1\noutput -2\nnode a Value\n", 2, "output node must be -1 or a node"},
        {"end 1\nnode c Caption\n  in framebuffer system.window\n", 2, "caption node without a text"},
        {"end 1\nnode v Value\n  text \"hello\"\n", 3, "only Caption nodes take a text"},
        {"end 1\nnode a Value\n  in float 1\n  out float pass 1\n", 4, "pass-through of input 1"},
        {"end 1\nnode a Value\n  in float 1\n  out float\n  out float pass 0\n", 5, "only outputs below the input count"},
        {"end 1\nnode a Value\n  in float 1\n  in float 2\n  out float\n  pass 0 1\n", 6, "on its 'out' line"},
        {"end 1\nnode a Animation\n  in float 0\n  in float 0\n  out float\n  clip 0 1 linear set\n    channel 0 2\n"
         "      key 0 = 1 2\n",
         7, "writes outputs up to 1, but the node has 1 outputs"},
        {"end 1\nnode a Animation\n  out float\n  clip 0 1 linear set\n    channel 0 1\n      key 0 = 1 2\n", 6,
         "dimension 1, but the key holds 2 values"},
        {"end 1\nnode a Animation\n  out float\n  clip 0 1 linear set\n    channel 0 1\n      key 2 = 1\n      key 1 = 1\n",
         7, "key times must not decrease"},
        {"end 1\nnode a Animation\n  out float\n  clip 0 1 linear set\n    channel 0 1\n      key 0 flags 256 = 1\n", 6,
         "flags must be an integer from 0 to 255"},
        {"end 1\nnode a Animation\n  out float\n  clip 0 1 linear set\n    channel -1 1\n", 5, "target"},
        {"end 1\nnode a Animation\n  out float\n  key 0 = 1\n", 4, "a key outside a channel"},
        {"end 1\nnode a Value\n  in float 1.5x\n", 3, "must be a number"},
        {"end 1\nnode a Value\n  in int 1.5\n", 3, "must be an integer"},
        {"end 1\nnode a Value\n  in int 0x10\n", 3, "must be an integer"},
        {"end 1\nnode a Value\n  in wobbly 1\n", 3, "unknown value kind"},
        {"end 1\nnode a Value\nnode a Value\n", 3, "defined twice"},
        {"end 1\nnode system Value\n", 2, "cannot name a node"},
        {"end 1\nnode a Value loop b\n", 2, "loop controller 'b'"},
        {"end 1\nin float 1\n", 2, "outside a node"},
        {"end 1\nnode c Caption\n  text \"open\n", 3, "without closing quote"},
        {"end 1\nnode c Caption\n  text \"a\\x00b\"\n", 3, "NUL"},
        {"node a Value\n", 1, "no 'end' time"},
        {"end 1\nwobble\n", 2, "unknown statement"},
    };
    // Each source must fail to parse. Some error, not necessarily the first, must start with "line
    // N: " and contain the expected words.
    for (const auto& row : rows) {
        ProjectDocument project;
        std::vector<std::string> errors;
        EXPECT_FALSE(parseProjectSource(row.source, project, errors)) << row.message;
        const std::string expected = "line " + std::to_string(row.line) + ": ";
        bool found = false;
        // rfind at position 0 is a prefix test.
        for (const std::string& e : errors) found = found || (e.rfind(expected, 0) == 0 && e.find(row.message) != std::string::npos);
        EXPECT_TRUE(found) << "expected '" << expected << row.message << "', got: " << (errors.empty() ? "nothing" : errors[0]);
    }
}

TEST(ProjectTool, EvaluationReadsTheGivenBeat) {
    const StreamSet built = build(TwoNodeSource);
    DemoGraph graph;
    std::string error;
    ASSERT_TRUE(loadProjectChecked(graph, built.view(), nullptr, error)) << error;
    // Beat 4 is 90461.54 frames: the clock reads frame 90462.
    EXPECT_EQ(playPositionForBeat(4.0), 90462u);
    // This recomputes the clock from the whole frame: 90462 * 117 / (44100 * 60) ≈ 4.0000204, not
    // exactly 4. The expected text therefore uses the same float arithmetic, with %.9g to match
    // the evaluator's printing.
    const float beats = static_cast<float>(90462.0 * 117.0 / (44100.0 * 60.0));
    char expected[200];
    std::snprintf(expected, sizeof expected, "node 0 out 0 = %.9g\nnode 1 out 0 = %.9g\n", static_cast<double>(beats),
                  static_cast<double>(beats * 0.5f));
    const std::string out = evaluateAtBeat(graph, 4.0);
    EXPECT_NE(out.find(expected), std::string::npos) << out;
    EXPECT_TRUE(graph.withoutGpu == false) << "the graph's own setting is restored";
    // A later, earlier beat is evaluated afresh.
    const std::string again = evaluateAtBeat(graph, 0.0);
    // At beat 0 the clock reads 0, so the multiply gives exactly 0.
    EXPECT_NE(again.find("node 1 out 0 = 0\n"), std::string::npos) << again;
}

TEST(ProjectTool, EvalRefusesLoopsWithoutABoundedConstantCount) {
    // {loop controller lines, message words ("" when eval runs it), why}. Node 0 is the
    // controller, node 1 its member, node 2 a value a link can come from.
    const struct {
        const char* controller;
        const char* message;
        const char* why;
    } rows[] = {
        {"node c Loop\n  in int 7\n  out int\n", "", "the production's kind of loop"},
        {"node c Loop\n  in int 4096\n  out int\n", "", "the largest count eval runs"},
        {"node c Loop\n  in int -5\n  out int\n", "", "a negative count runs no iteration"},
        {"node c Loop\n  in int 4097\n  out int\n",
         "node 0 (the loop controller of node 1) runs 4097 iterations; eval runs at most 4096", "one past the limit"},
        {"node c Loop\n  in int 33554439\n  out int\n",
         "node 0 (the loop controller of node 1) runs 33554439 iterations; eval runs at most 4096",
         "the count the stream fuzzer found keeping eval busy for hours"},
        {"node c Loop\n  in int v.0\n  out int\n",
         "node 0 (the loop controller of node 1) takes its iteration count from a link", "known only mid-frame"},
        {"node c Loop\n  in int system.5\n  out int\n",
         "node 0 (the loop controller of node 1) takes its iteration count from a system value",
         "the picture size is known only when the production runs"},
        {"node c FrameCounter\n  out float\n",
         "node 0 (the loop controller of node 1) takes its iteration count from no input", "no input 0 at all"},
    };
    for (const auto& row : rows) {
        // output -1 means no output node, so the graph needs nothing beyond these three nodes.
        const std::string source = std::string("end 8\noutput -1\n") + row.controller +
                                   "node m IntToFloat loop c\n  in int c.0\n  out float\nnode v Value\n  in int 3\n  out int\n";
        const StreamSet built = build(source);
        DemoGraph graph;
        std::string error;
        ASSERT_TRUE(loadProjectChecked(graph, built.view(), nullptr, error)) << error;
        error.clear();
        // Every row loads; only checkEvaluable refuses. The counts 4096 and 4097 show that the
        // limit is inclusive.
        const bool evaluable = checkEvaluable(graph, error);
        // An empty message means the row must pass the check and also evaluate.
        if (row.message[0] == '\0') {
            EXPECT_TRUE(evaluable) << row.why << ": " << error;
            if (evaluable) {
                EXPECT_NE(evaluateAtBeat(graph, 1.0).find("node 1 out 0 = "), std::string::npos) << row.why;
            }
        } else {
            EXPECT_FALSE(evaluable) << row.why;
            EXPECT_NE(error.find(row.message), std::string::npos) << row.why << ": " << error;
        }
    }
}

TEST(ProjectTool, ProductionShapedProjectRoundTrips) {
    // The path comes from a macro and is read as text.
    std::ifstream file(VANTREL_SHAPE_SOURCE);
    ASSERT_TRUE(file) << VANTREL_SHAPE_SOURCE;
    std::stringstream text;
    text << file.rdbuf();
    const StreamSet built = build(text.str());
    DemoGraph graph;
    std::string error;
    ASSERT_TRUE(loadProjectChecked(graph, built.view(), nullptr, error)) << error;
    // These numbers pin the contents of the shape file: 105 nodes, with the Scopes node at index
    // 72 as output.
    EXPECT_EQ(graph.nodeCount(), 105);
    EXPECT_EQ(graph.OutputNodeIndex, 72);
    EXPECT_EQ(graph.nodes[72]->type, NodeType::Scopes);
    const StreamSet rebuilt = build(printProjectSource(graph));
    // Here the whole stream sets are compared at once.
    EXPECT_TRUE(rebuilt == built);
}

// Runs the tool with a time limit; its exit code, stdout in `out`, stderr in `err`.
int runTool(const std::string& arguments, const std::filesystem::path& dir, std::string& out, std::string& err) {
    // The tool path is single-quoted, timeout 60 stops a hung run, and stdout and stderr go to two
    // files in dir, overwritten on each call. Arguments are spliced in as given, so callers quote
    // their own paths.
    const std::string command = "timeout 60 '" VANTREL_PROJECT_TOOL "' " + arguments + " >'" + (dir / "out.txt").string() +
                                "' 2>'" + (dir / "err.txt").string() + "'";
    const int status = std::system(command.c_str());
    auto slurp = [](const std::filesystem::path& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    out = slurp(dir / "out.txt");
    err = slurp(dir / "err.txt");
    // A run ended by a signal gives -1. When timeout stops the tool, the status is timeout's own
    // exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ProjectTool, AFailedBuildLeavesTheEarlierStreamsUntouched) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vantrel-project-atomic-" + std::to_string(::getpid()));
    const std::filesystem::path out = dir / "streams";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "two.vproj") << TwoNodeSource;
    const std::string d = "'" + dir.string() + "/";
    std::string stdout_, stderr_;
    ASSERT_EQ(runTool("build " + d + "two.vproj' " + d + "streams'", dir, stdout_, stderr_), 0) << stderr_;
    StreamSet earlier;
    std::string error;
    ASSERT_TRUE(readStreamFiles(out.string(), earlier, error)) << error;

    // A different project whose build cannot write one of the four files: a folder stands
    // where that file's new content would be written.
    std::string changed = TwoNodeSource;
    // Changing both the end time and the constant makes the new streams differ, which the next
    // line checks.
    changed.replace(changed.find("end 16"), 6, "end 32");
    changed.replace(changed.find("0.5"), 3, "0.25");
    const StreamSet other = build(changed);
    ASSERT_FALSE(other == earlier);
    for (const char* blocked : {"floats.bin", "shorts.bin", "words.bin", "bytes.bin"}) {
        SCOPED_TRACE(blocked);
        // A directory named after the stream file plus .partial makes writing that one file fail.
        const std::filesystem::path blocker = out / (std::string(blocked) + ".partial");
        std::filesystem::create_directories(blocker);
        EXPECT_FALSE(writeStreamFiles(out.string(), other, error));
        EXPECT_NE(error.find(blocked), std::string::npos) << error;
        StreamSet after;
        ASSERT_TRUE(readStreamFiles(out.string(), after, error)) << error;
        EXPECT_TRUE(after == earlier) << "every earlier stream is as it was";
        std::filesystem::remove(blocker);
        // Only the four stream files may remain, so the writer must remove the .partial files it
        // did manage to write.
        size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(out)) ++entries;
        EXPECT_EQ(entries, 4u) << "no partial file is left behind";
    }
    // With no blocker left, the same write succeeds and replaces all four files.
    ASSERT_TRUE(writeStreamFiles(out.string(), other, error)) << error;
    StreamSet after;
    ASSERT_TRUE(readStreamFiles(out.string(), after, error)) << error;
    EXPECT_TRUE(after == other);
    std::filesystem::remove_all(dir);
}

TEST(ProjectTool, CommandLineBuildsDecompilesDumpsAndEvaluates) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vantrel-project-cli-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "two.vproj") << TwoNodeSource;
    // d opens a single-quoted path prefix; each use closes the quote after the file name.
    const std::string d = "'" + dir.string() + "/";
    std::string out, err;
    ASSERT_EQ(runTool("build " + d + "two.vproj' " + d + "a'", dir, out, err), 0) << err;
    ASSERT_EQ(runTool("decompile " + d + "a' " + d + "again.vproj'", dir, out, err), 0) << err;
    ASSERT_EQ(runTool("build " + d + "again.vproj' " + d + "b'", dir, out, err), 0) << err;
    StreamSet a, b;
    std::string error;
    ASSERT_TRUE(readStreamFiles((dir / "a").string(), a, error)) << error;
    ASSERT_TRUE(readStreamFiles((dir / "b").string(), b, error)) << error;
    EXPECT_TRUE(a == b);
    // The tool's streams also equal the in-process build.
    EXPECT_TRUE(a == build(TwoNodeSource));

    ASSERT_EQ(runTool("dump " + d + "a'", dir, out, err), 0) << err;
    // Dump names nodes by type and a counter, such as multiply1 and beatClock0, and writes links
    // with those names.
    EXPECT_NE(out.find("node multiply1 Multiply"), std::string::npos) << out;
    EXPECT_NE(out.find("in float beatClock0.0"), std::string::npos) << out;
    ASSERT_EQ(runTool("eval " + d + "a' 0 4", dir, out, err), 0) << err;
    EXPECT_NE(out.find("node 1 out 0 = 0\n"), std::string::npos) << out;
    // The output holds the beat-0 value and play position 90462, the frame found above for beat 4.
    EXPECT_NE(out.find("play position 90462"), std::string::npos) << out;

    std::ofstream(dir / "bad.vproj") << "end 1\nnode a Value\n  in float b.0\n";
    // A source error exits 1 and reports the path and source line, as in bad.vproj:3.
    EXPECT_EQ(runTool("build " + d + "bad.vproj' " + d + "c'", dir, out, err), 1);
    EXPECT_NE(err.find("bad.vproj:3: link to a missing node 'b'"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(dir / "c")) << "nothing is written for a source with errors";

    // Eval refuses a loop count it cannot finish; dump still shows the project.
    std::ofstream(dir / "long.vproj") << "end 1\nnode c Loop\n  in int 100000\n  out int\n"
                                         "node m IntToFloat loop c\n  in int c.0\n  out float\n";
    ASSERT_EQ(runTool("build " + d + "long.vproj' " + d + "long'", dir, out, err), 0) << err;
    // The build succeeds; only eval refuses the 100000-iteration loop, prefixing the message with
    // the stream directory's name.
    EXPECT_EQ(runTool("eval " + d + "long' 1", dir, out, err), 1);
    EXPECT_NE(err.find("long: node 0 (the loop controller of node 1) runs 100000 iterations; eval runs at most 4096"),
              std::string::npos)
        << err;
    ASSERT_EQ(runTool("dump " + d + "long'", dir, out, err), 0) << err;
    EXPECT_NE(out.find("in int 100000"), std::string::npos) << out;

    // Emptying words.bin makes dump fail with a message naming that file.
    std::filesystem::resize_file(dir / "a" / "words.bin", 0);
    EXPECT_EQ(runTool("dump " + d + "a'", dir, out, err), 1);
    EXPECT_NE(err.find("words.bin ends"), std::string::npos) << err;
    // A word where eval expects a number exits 1. An unknown command exits 2.
    EXPECT_EQ(runTool("eval " + d + "b' soon", dir, out, err), 1);
    EXPECT_EQ(runTool("frobnicate", dir, out, err), 2);
    std::filesystem::remove_all(dir);
}

TEST(ProjectTool, EmbeddedProjectLoadsCleanly) {
    DemoGraph graph;
    std::string error;
    // The embedded project goes through the same checked loader as stream files.
    ASSERT_TRUE(loadProjectChecked(graph, embeddedProject(), nullptr, error)) << error;
    EXPECT_EQ(graph.EndTime, 273.0f);
    EXPECT_GT(graph.nodeCount(), 0);
}

}  // namespace
}  // namespace vantrel
