#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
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

// Polls until a reload happened (a change is reported once it has settled: two polls).
ReloadReport pollUntilReload(DirectorSession& session) {
    ReloadReport report;
    for (int i = 0; i < 3 && !report.project && !report.song && !report.shaders; ++i) report = session.poll(Position);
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
