// What the director costs an author, on the headless llvmpipe context:
// - a project save until the next frame shows it (the save noticed and settled; the read,
//   build and load of the source with the running graph's unchanged nodes carried over;
//   the frame itself, reported apart), at the preview and the full size;
// - a shader piece save until the next frame (the compile and link of the programs that
//   use the piece reported apart from the rest);
// - a song save until its sound is back (compile and whole render, reported apart);
// - one frame of the director (the graph's frame with the GPU timing of every pass and
//   the copy of the picture the window shows) beside one frame of the production's own
//   graph, at the same picture size and beat.
// Edits are made the way editors save (a new file renamed over the old one).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <thread>

#include "gl/GlFunctionTable.h"
#include "graph/DemoGraph.h"
#include "shell/Production.h"
#include "tests/support/HeadlessGl.h"
#include "tools/director/DirectorSession.h"
#include "tools/director/PassTiming.h"

namespace vantrel::director {
namespace {

// Beat 84: the chair bending in theme A.
constexpr double Beat = 84;
constexpr uint32_t PositionAt(double beat) { return static_cast<uint32_t>(beat * SamplesPerBeat) + LatencyOffset; }

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void saveByRename(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".swp";
    std::ofstream(temporary, std::ios::binary) << text;
    std::filesystem::rename(temporary, path);
}

// A copy of the repository's sources the benchmarks edit.
struct Sources {
    std::string folder;
    DirectorFiles files;

    Sources() {
        char pattern[] = "/tmp/vantrel-director-bench-XXXXXX";
        folder = ::mkdtemp(pattern);
        std::filesystem::copy(VANTREL_SOURCE_DIR "/shaders", folder + "/shaders", std::filesystem::copy_options::recursive);
        std::filesystem::copy_file(VANTREL_SOURCE_DIR "/data/project/Production.vproj", folder + "/Production.vproj");
        std::filesystem::copy_file(VANTREL_SOURCE_DIR "/data/song/heartwood.song", folder + "/heartwood.song");
        files = {folder + "/Production.vproj", folder + "/heartwood.song", folder + "/shaders", VANTREL_SAMPLE_BANK};
    }
    ~Sources() { std::filesystem::remove_all(folder); }
};

// One started session per picture size, kept for the process.
struct Started {
    Sources sources;
    DirectorSession session;
    bool ok = false;
};

Started* startedAt(int32_t width, int32_t height) {
    static std::unique_ptr<Started> started;
    static int32_t startedWidth = 0;
    if (started && startedWidth == width) return started->ok ? started.get() : nullptr;
    started.reset();
    const PictureSize picture{width, height, windowHeightWithBars(height)};
    if (!test::useHeadlessGl(width, picture.windowHeight)) return nullptr;
    started = std::make_unique<Started>();
    startedWidth = width;
    std::string error;
    if (!started->session.start(started->sources.files, picture, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return nullptr;
    }
    started->session.warmUp(PositionAt(Beat));
    started->ok = true;
    return started.get();
}

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Polls as the window does (every frame with folder notifications, which at a real
// frame rate is every few milliseconds) until the save has settled and been reloaded,
// for at most five seconds.
ReloadReport pollUntilReloaded(DirectorSession& session, uint32_t position) {
    const auto interval = session.sourcesNotified() ? std::chrono::milliseconds(2) : std::chrono::milliseconds(250);
    ReloadReport report;
    for (int i = 0; i < 5000 / interval.count() && !report.project && !report.shaders && !report.song; ++i) {
        std::this_thread::sleep_for(interval);
        report = session.poll(position);
    }
    return report;
}

// The frame that shows a reload, drawn to the end.
double frameAtBeatMs(DirectorSession& session) {
    const auto begin = std::chrono::steady_clock::now();
    session.renderFrame(PositionAt(Beat));
    glFinish();
    return msSince(begin);
}

void BM_ProjectSaveToNewFrame(benchmark::State& state) {
    Started* s = startedAt(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    if (!s) {
        state.SkipWithError("the director does not start");
        return;
    }
    const std::string original = readAll(s->sources.files.project);
    // The first float constant of the project, nudged: a different graph to load.
    const std::regex constant("in float (-?[0-9]+(\\.[0-9]+)?)\\b");
    std::smatch match;
    if (!std::regex_search(original, match, constant)) {
        state.SkipWithError("the project has no float constant to edit");
        return;
    }
    const std::string edited = match.prefix().str() + "in float " + std::to_string(std::stod(match[1].str()) + 0.001) +
                               match.suffix().str();
    double noticeMs = 0, reloadMs = 0, frameMs = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        saveByRename(s->sources.files.project, n % 2 == 0 ? edited : original);
        const ReloadReport report = pollUntilReloaded(s->session, PositionAt(Beat));
        if (!report.project || !s->session.errors().empty()) {
            state.SkipWithError("the save was not reloaded");
            return;
        }
        noticeMs += msSince(begin) - report.projectMs;
        reloadMs += report.projectMs;
        frameMs += frameAtBeatMs(s->session);
        state.SetIterationTime(msSince(begin) / 1000.0);
        ++n;
    }
    saveByRename(s->sources.files.project, original);
    pollUntilReloaded(s->session, PositionAt(Beat));
    // The save noticed and settled; read, built, loaded and carried over; the frame drawn.
    state.counters["notice_ms"] = noticeMs / double(n);
    state.counters["reload_ms"] = reloadMs / double(n);
    state.counters["frame_ms"] = frameMs / double(n);
    state.counters["kept_nodes"] = s->session.carriedNodes();
}
BENCHMARK(BM_ProjectSaveToNewFrame)
    ->Args({320, 134})
    ->Args({480, 202})
    ->Args({1920, 810})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_ShaderPieceSaveToNewFrame(benchmark::State& state) {
    Started* s = startedAt(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    if (!s) {
        state.SkipWithError("the director does not start");
        return;
    }
    // The grading's piece (program 11) with a comment added or not: a new program each time.
    const std::string piece = s->sources.files.shaders + "/post/ColourGrading.frag.glsl";
    const std::string original = readAll(piece);
    double compileMs = 0, frameMs = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        saveByRename(piece, n % 2 == 0 ? original + "// edited\n" : original);
        const ReloadReport report = pollUntilReloaded(s->session, PositionAt(Beat));
        if (!report.shaders || !s->session.errors().empty()) {
            state.SkipWithError("the piece was not rebuilt");
            return;
        }
        compileMs += report.shaderMs;
        frameMs += frameAtBeatMs(s->session);
        state.SetIterationTime(msSince(begin) / 1000.0);
        ++n;
    }
    saveByRename(piece, original);
    pollUntilReloaded(s->session, PositionAt(Beat));
    state.counters["compile_ms"] = compileMs / double(n);
    state.counters["frame_ms"] = frameMs / double(n);
}
BENCHMARK(BM_ShaderPieceSaveToNewFrame)
    ->Args({480, 202})
    ->Args({1920, 810})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_SongSaveToSound(benchmark::State& state) {
    Started* s = startedAt(480, 202);
    if (!s) {
        state.SkipWithError("the director does not start");
        return;
    }
    s->session.newestSong()->waitFor(s->session.newestSong()->endFrame(), 120000);
    const std::string original = readAll(s->sources.files.song);
    // The master's volume one step down: the whole song renders anew.
    const std::regex masterVolume("\\nmaster\\n( *)volume ([0-9]+)");
    std::smatch match;
    if (!std::regex_search(original, match, masterVolume)) {
        state.SkipWithError("the song has no master volume to edit");
        return;
    }
    const std::string edited = match.prefix().str() + "\nmaster\n" + match[1].str() + "volume " +
                               std::to_string(std::stoi(match[2].str()) - 1) + match.suffix().str();
    double compileS = 0, renderS = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        saveByRename(s->sources.files.song, n % 2 == 0 ? edited : original);
        if (!pollUntilReloaded(s->session, PositionAt(Beat)).song || !s->session.errors().empty()) {
            state.SkipWithError("the song save was not reloaded");
            return;
        }
        std::shared_ptr<SongRender> song = s->session.newestSong();
        song->waitFor(song->endFrame(), 120000);
        compileS += song->compileSeconds();
        renderS += song->renderSeconds();
        state.SetIterationTime(msSince(begin) / 1000.0);
        ++n;
    }
    saveByRename(s->sources.files.song, original);
    state.counters["compile_s"] = compileS / double(n);
    state.counters["render_s"] = renderS / double(n);
}
BENCHMARK(BM_SongSaveToSound)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// The production's graph from its embedded project, in the same context.
class FrameClock final : public PlayClock {
public:
    uint32_t position = 0;
    uint32_t playPosition() override { return position; }
};

void BM_ProductionFrame(benchmark::State& state) {
    const int32_t width = static_cast<int32_t>(state.range(0)), height = static_cast<int32_t>(state.range(1));
    if (!startedAt(width, height)) {
        state.SkipWithError("no context");
        return;
    }
    static Production production;
    static FrameClock clock;
    static int32_t builtWidth = 0;
    if (builtWidth != width) {
        production.createGraphAndLoadProject(clock, {width, height, windowHeightWithBars(height)});
        if (!production.buildAllPrograms(test::headlessPlatform())) {
            state.SkipWithError("the production's programs do not build");
            return;
        }
        builtWidth = width;
    }
    uint32_t frame = 0;
    auto renderOne = [&] {
        clock.position = PositionAt(Beat) + frame++ * 735;  // 60 frames per second
        production.renderFrame();
        glFinish();
    };
    while (production.graph()->FrameCounter < 6) renderOne();
    for (auto _ : state) renderOne();
}

void BM_DirectorFrame(benchmark::State& state) {
    const int32_t width = static_cast<int32_t>(state.range(0)), height = static_cast<int32_t>(state.range(1));
    Started* s = startedAt(width, height);
    if (!s) {
        state.SkipWithError("the director does not start");
        return;
    }
    PassTiming timing;
    timing.watch(&s->session.graph());
    s->session.setExecuteObserver(&timing);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    uint32_t frame = 0;
    for (auto _ : state) {
        timing.beginFrame();
        s->session.renderFrame(PositionAt(Beat) + frame++ * 735);
        timing.endFrame();
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, s->session.picture().letterboxY(), width, height);
        glBindTexture(GL_TEXTURE_2D, 0);
        glFinish();
    }
    s->session.setExecuteObserver(nullptr);
    glDeleteTextures(1, &texture);
    state.counters["gpu_passes_ms"] = timing.totalMs();
}

// Side by side, production first, at the preview size and at the production's size.
BENCHMARK(BM_ProductionFrame)->Args({480, 202})->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_DirectorFrame)->Args({480, 202})->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ProductionFrame)->Args({1920, 810})->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_DirectorFrame)->Args({1920, 810})->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace
}  // namespace vantrel::director
