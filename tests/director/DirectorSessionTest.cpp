#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gl/GlFunctionTable.h"
#include "graph/DemoGraph.h"
#include "render/ShaderProgramTable.h"
#include "tests/director/SourceFolder.h"
#include "tests/support/HeadlessGl.h"
#include "tools/director/DirectorSession.h"

namespace vantrel::director {
namespace {

constexpr int32_t Width = 32;
constexpr int32_t Height = 16;
constexpr int32_t WindowHeight = 24;
const PictureSize Picture{Width, Height, WindowHeight};
// Beat 3 with the production's latency offset added.
constexpr uint32_t Position = static_cast<uint32_t>(3 * SamplesPerBeat) + LatencyOffset;

std::string fixture(const std::string& name) { return std::string(VANTREL_DIRECTOR_FIXTURES) + "/" + name; }

// Red, green and blue of the picture's middle pixel after one frame at Position.
std::vector<int> middleColour(DirectorSession& session) {
    session.renderFrame(Position);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    const std::vector<uint8_t> rgba =
        vantrel::test::readPixels(Width / 2, Picture.letterboxY() + Height / 2, 1, 1);
    return {rgba[0], rgba[1], rgba[2]};
}

// Polls as the window does until a reload happened (a change is reported once it has
// settled), for at most two seconds.
ReloadReport pollUntilReload(DirectorSession& session) {
    ReloadReport report;
    for (int i = 0; i < 200 && !report.project && !report.song && !report.shaders; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        report = session.poll(Position);
    }
    return report;
}

struct Started {
    test::SourceFolder folder;
    DirectorSession session;
    bool ok = false;
};

void start(Started& s) {
    ASSERT_TRUE(vantrel::test::useHeadlessGl(Width, WindowHeight));
    DirectorFiles files{s.folder.copy(fixture("Flat.vproj"), "Flat.vproj"),
                        s.folder.copy(fixture("TwoNotes.song"), "TwoNotes.song"), VANTREL_SHADER_DIR, ""};
    std::string error;
    ASSERT_TRUE(s.session.start(files, Picture, error)) << error;
    s.session.warmUp(Position);
    s.ok = true;
}

TEST(DirectorSession, ProjectSavesShowAtTheSameBeatAndWrongOnesKeepTheLastGoodGraph) {
    Started s;
    start(s);
    ASSERT_TRUE(s.ok);
    const std::string file = s.folder.file("Flat.vproj");
    // 0.25 x 255 = 63.75, 0.5 x 255 = 127.5 (either neighbour), 0.75 x 255 = 191.25.
    EXPECT_EQ(middleColour(s.session)[0], 64);
    EXPECT_NEAR(middleColour(s.session)[1], 127.5, 0.5);
    EXPECT_EQ(middleColour(s.session)[2], 191);

    struct Case {
        const char* what;
        const char* from;
        const char* to;
        int red;         // the picture after the save
        int errorLine;   // 0: no error
    };
    const Case cases[] = {
        {"a constant changed", "in float 0.25", "in float 1.00", 255, 0},
        {"a misspelt kind: last good graph", "in float 1.00", "in flaot 0.00", 255, 7},
        {"a link to no node: last good graph", "in flaot 0.00", "in float nowhere.0", 255, 7},
        {"fixed: the error clears", "in float nowhere.0", "in float 0.00", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(s.folder.edit("Flat.vproj", c.from, c.to));
        EXPECT_TRUE(pollUntilReload(s.session).project);
        const std::vector<SourceError> errors = s.session.errors();
        if (c.errorLine == 0) {
            EXPECT_TRUE(errors.empty()) << errors.front().text();
        } else {
            ASSERT_FALSE(errors.empty());
            EXPECT_EQ(errors[0].file, file);
            EXPECT_EQ(errors[0].line, c.errorLine) << errors[0].text();
        }
        EXPECT_EQ(middleColour(s.session)[0], c.red);
        EXPECT_EQ(middleColour(s.session)[2], 191) << "the other constants stay";
    }
}

TEST(DirectorSession, AMissingProjectKeepsTheLastGoodGraphUntilItIsBack) {
    Started s;
    start(s);
    ASSERT_TRUE(s.ok);
    const std::string text = s.folder.read("Flat.vproj");
    std::remove(s.folder.file("Flat.vproj").c_str());
    EXPECT_TRUE(pollUntilReload(s.session).project);
    ASSERT_EQ(s.session.errors().size(), 1u);
    EXPECT_EQ(middleColour(s.session)[0], 64);
    s.folder.save("Flat.vproj", text);
    EXPECT_TRUE(pollUntilReload(s.session).project);
    EXPECT_TRUE(s.session.errors().empty());
    EXPECT_EQ(middleColour(s.session)[0], 64);
}

TEST(DirectorSession, ASavedNoteChangesTheSongFromItsBeatOnAndNotBefore) {
    Started s;
    start(s);
    ASSERT_TRUE(s.ok);
    std::shared_ptr<SongRender> before = s.session.newestSong();
    ASSERT_TRUE(before->waitFor(before->endFrame(), 60000));
    ASSERT_TRUE(before->problem().empty()) << before->problem();
    const int64_t end = before->renderedFrames();
    // Five beats, rounded up to whole 4096-frame chunks.
    ASSERT_GE(end, static_cast<int64_t>(5 * SamplesPerBeat));
    std::vector<double> old(before->samples(), before->samples() + end * 2);

    // The second note (beat 2) goes from E4 to G4.
    ASSERT_TRUE(s.folder.edit("TwoNotes.song", "2 E4 1", "2 G4 1"));
    EXPECT_TRUE(pollUntilReload(s.session).song);
    EXPECT_TRUE(s.session.errors().empty());
    std::shared_ptr<SongRender> after = s.session.newestSong();
    ASSERT_NE(after, before);
    ASSERT_TRUE(after->waitFor(end, 60000));
    ASSERT_EQ(after->renderedFrames(), end);

    // The sequencer delivers events once per 128-frame tick: the note at beat 2 (frame
    // 45,230.8) sounds from the start of the tick that holds it, frame 353 x 128 = 45,184.
    const int64_t secondNote = static_cast<int64_t>(std::floor(2 * SamplesPerBeat / 128)) * 128;
    ASSERT_EQ(secondNote, 45184);
    double differenceBefore = 0, differenceAfter = 0;
    int64_t firstDifferent = -1;
    for (int64_t i = 0; i < end * 2; ++i) {
        if (firstDifferent < 0 && after->samples()[i] != old[i]) firstDifferent = i / 2;
        double& largest = i / 2 < secondNote ? differenceBefore : differenceAfter;
        largest = std::max(largest, std::fabs(after->samples()[i] - old[i]));
    }
    EXPECT_EQ(differenceBefore, 0.0) << "the first two beats are the same song";
    EXPECT_EQ(firstDifferent, secondNote);
    EXPECT_GT(differenceAfter, 0.01) << "a fifth higher from beat 2 on";

    // Playback moves to the new render once it has reached the play position.
    EXPECT_EQ(s.session.songFor(secondNote), after);

    // A wrong save keeps the new song and names the line.
    ASSERT_TRUE(s.folder.edit("TwoNotes.song", "2 G4 1", "2 Q4 1"));
    pollUntilReload(s.session);
    const std::vector<SourceError> errors = s.session.errors();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].file, s.folder.file("TwoNotes.song"));
    EXPECT_EQ(errors[0].line, 16) << errors[0].text();
    EXPECT_EQ(s.session.newestSong(), after);
}

}  // namespace
}  // namespace vantrel::director

namespace vantrel::director {
namespace {

// The grading pass of the capture's golden project over a cleared target, with the
// shaders copied into a folder the test edits.
TEST(DirectorSession, AShaderSaveRebuildsOnlyItsProgramsAndAWrongOneKeepsTheLastGoodProgram) {
    test::SourceFolder folder;
    std::filesystem::copy(VANTREL_SHADER_DIR, folder.file("shaders"), std::filesystem::copy_options::recursive);
    ASSERT_TRUE(vantrel::test::useHeadlessGl(Width, WindowHeight));
    DirectorSession session;
    const DirectorFiles files{folder.copy(VANTREL_SOURCE_DIR "/tests/capture/golden/ThreeBeats.vproj", "ThreeBeats.vproj"),
                              folder.copy(fixture("TwoNotes.song"), "TwoNotes.song"), folder.file("shaders"), ""};
    std::string error;
    ASSERT_TRUE(session.start(files, Picture, error)) << error;
    session.warmUp(Position);
    const std::vector<int> picture = middleColour(session);
    ASSERT_GT(picture[0] + picture[1] + picture[2], 0);

    const std::string piece = "shaders/post/ColourGrading.frag.glsl";
    const std::string original = folder.read(piece);
    const size_t line4 = [&] {
        size_t at = 0;
        for (int i = 0; i < 3; ++i) at = original.find('\n', at) + 1;
        return at;
    }();
    struct Case {
        const char* what;
        std::string text;
        int errorLine;         // -1: no error; 0: an error without a line
        bool rebuilt;          // program 11 is a new GL program
    };
    const Case cases[] = {
        {"a syntax error on line 4", original.substr(0, line4) + "float broken = ;\n" + original.substr(line4), 4, false},
        {"fixed: rebuilt, the error clears", original, -1, true},
        {"a uniform loses its default: the project's slots would shift", [&] {
             std::string t = original;
             const std::string from = "uniform float cg_global_saturation = 1.0;";
             t.replace(t.find(from), from.size(), "uniform float cg_global_saturation;");
             return t;
         }(), 0, false},
        {"fixed again", original + "\n// a comment at the end\n", -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t grading = programName(11), scene = programName(12);
        folder.save(piece, c.text);
        EXPECT_TRUE(pollUntilReload(session).shaders);
        const std::vector<SourceError> errors = session.errors();
        if (c.errorLine < 0) {
            EXPECT_TRUE(errors.empty()) << errors.front().text();
        } else {
            ASSERT_EQ(errors.size(), 1u);
            if (c.errorLine > 0) {
                EXPECT_EQ(errors[0].file, folder.file(piece)) << errors[0].text();
            }
            EXPECT_EQ(errors[0].line, c.errorLine) << errors[0].text();
        }
        EXPECT_EQ(programName(11) != grading, c.rebuilt);
        EXPECT_NE(programName(11), 0u);
        EXPECT_EQ(programName(12), scene) << "a program without the piece is left alone";
        // The same grading, new or last good; its film grain and dither change with the
        // frame number by a few steps.
        const std::vector<int> now = middleColour(session);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(now[k], picture[k], 10) << "channel " << k;
    }
}

}  // namespace
}  // namespace vantrel::director

namespace vantrel::director {
namespace {

// Counts every execute by node name.
class ExecuteCount final : public ExecuteObserver {
public:
    explicit ExecuteCount(const std::vector<std::string>& names) : names_(names) {}
    void beforeExecute(int32_t) override {}
    void afterExecute(int32_t node) override { ++counts[names_[static_cast<size_t>(node)]]; }
    std::map<std::string, int> counts;

private:
    const std::vector<std::string>& names_;
};

// The nodes of the project source whose type holds data beyond its inputs.
int nodesOfTypes(const std::string& source, const std::vector<std::string>& types) {
    int count = 0;
    std::istringstream lines(source);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string keyword, name, type;
        if (words >> keyword >> name >> type && keyword == "node" &&
            std::find(types.begin(), types.end(), type) != types.end())
            ++count;
    }
    return count;
}

// Beat 84 of the production, on its own project and shaders.
constexpr uint32_t ChairPosition = static_cast<uint32_t>(84 * SamplesPerBeat) + LatencyOffset;

std::vector<uint8_t> warmedUpPicture(DirectorSession& session) {
    session.warmUp(ChairPosition);
    session.renderFrame(ChairPosition);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return vantrel::test::readPixels(0, Picture.letterboxY(), Width, Height);
}

// A save that inserts a node at the top (every index after it moves) and changes one
// constant of the grading: the reload keeps all else of the running graph, so nothing
// drawn once is drawn again, and it draws what a fresh start on the saved project draws.
TEST(DirectorSession, AProjectSaveKeepsWhatItLeftUnchangedAndDrawsAsAFreshStartWould) {
    ASSERT_TRUE(vantrel::test::useHeadlessGl(Width, WindowHeight));
    test::SourceFolder folder;
    const std::string project = folder.copy(VANTREL_SOURCE_DIR "/data/project/Production.vproj", "Production.vproj");
    const DirectorFiles files{project, folder.copy(fixture("TwoNotes.song"), "TwoNotes.song"),
                              VANTREL_SOURCE_DIR "/shaders", ""};
    DirectorSession session;
    std::string error;
    ASSERT_TRUE(session.start(files, Picture, error)) << error;
    session.warmUp(ChairPosition);
    const int32_t nodesBefore = session.graph().nodeCount();

    std::string source = folder.read("Production.vproj");
    const size_t firstNode = source.find("\nnode ");
    ASSERT_NE(firstNode, std::string::npos);
    source.insert(firstNode + 1, "node spare Value\n  in float 2\n  out float\n\n");
    const std::string noise = "in float 0.5                            # noiseAmount";
    ASSERT_NE(source.find(noise), std::string::npos);
    source.replace(source.find(noise), noise.size(), "in float 0.0                            # noiseAmount");
    folder.save("Production.vproj", source);

    EXPECT_TRUE(pollUntilReload(session).project);
    ASSERT_TRUE(session.errors().empty()) << session.errors().front().text();
    ASSERT_EQ(session.graph().nodeCount(), nodesBefore + 1);
    EXPECT_EQ(session.carriedNodes(), nodesBefore - nodesOfTypes(source, {"Animation", "Caption"}));

    ExecuteCount executed(session.nodeNames());
    session.setExecuteObserver(&executed);
    session.renderFrame(ChairPosition);
    session.setExecuteObserver(nullptr);
    for (const char* once : {"ring0", "ring3", "noiseA", "relax", "trunk"}) {
        EXPECT_EQ(executed.counts[once], 0) << once << " is drawn or made once, and the save left it alone";
    }
    EXPECT_EQ(executed.counts["grade"], 1) << "its constant changed";
    EXPECT_EQ(executed.counts["spare"], 1) << "new";
    const int32_t frame = session.graph().FrameCounter;
    const std::vector<uint8_t> reloaded = warmedUpPicture(session);

    DirectorSession fresh;
    ASSERT_TRUE(fresh.start(files, Picture, error)) << error;
    fresh.warmUp(ChairPosition);
    fresh.graph().FrameCounter = frame;  // the same jitter and history slots
    const std::vector<uint8_t> started = warmedUpPicture(fresh);
    int differing = 0;
    for (size_t i = 0; i < started.size(); ++i) differing += started[i] != reloaded[i];
    EXPECT_EQ(differing, 0);
    int64_t sum = 0;
    for (const uint8_t v : started) sum += v;
    EXPECT_GT(sum, 0) << "a picture, not a black frame";
}

}  // namespace
}  // namespace vantrel::director
