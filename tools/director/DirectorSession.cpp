#include "tools/director/DirectorSession.h"

#include <chrono>
#include <memory>

#include "graph/DemoGraph.h"
#include "graph/ProjectLoader.h"
#include "tools/director/GraphCarryOver.h"

namespace vantrel::director {
namespace {

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Frames rendered at the same position after a jump: every slot of the temporal filter's
// four-frame history and the delayed previous camera are rewritten.
constexpr int32_t WarmUpFrames = 4;

}  // namespace

DirectorSession::DirectorSession() = default;

DirectorSession::~DirectorSession() {
    if (pending_) pending_->cancel();
    if (song_) song_->cancel();
}

bool DirectorSession::start(const DirectorFiles& files, const PictureSize& picture, std::string& error) {
    files_ = files;
    picture_ = picture;
    std::vector<SourceError> errors;
    if (!loadProjectFile(files.project, picture, &clock_, false, project_, errors) ||
        !shaders_.buildAll(files.shaders, *project_.graph, errors)) {
        error = errors.empty() ? "start-up failed" : errors.front().text();
        return false;
    }
    std::string source;
    if (!readSourceFile(files.song, source)) {
        error = files.song + ": cannot read the song source";
        return false;
    }
    song_ = SongRender::compile(files.song, source, files.sampleBank, errors);
    if (!song_) {
        error = errors.front().text();
        return false;
    }
    song_->start();
    sections_ = readSongSections(source);
    takeShots();

    watch_.add(files.project);
    watch_.add(files.song);
    for (const std::string& piece : shaders_.pieceFiles()) watch_.add(piece);
    return true;
}

void DirectorSession::takeShots() {
    // A graph of its own from the running project's streams, evaluated without a GPU from
    // the beginning to the end.
    auto cpuOnly = std::make_unique<DemoGraph>();
    cpuOnly->picture = picture_;
    cpuOnly->withoutGpu = true;
    std::string ignored;
    if (loadProjectChecked(*cpuOnly, project_.streams.view(), nullptr, ignored)) shots_ = findShots(*cpuOnly);
}

void DirectorSession::setExecuteObserver(ExecuteObserver* observer) {
    observer_ = observer;
    project_.graph->executeObserver = observer;
}

void DirectorSession::renderFrame(uint32_t position) {
    clock_.position = position;
    project_.graph->renderFrame();
}

void DirectorSession::warmUp(uint32_t position) {
    DemoGraph& graph = *project_.graph;
    // A fresh graph does its one-time work in frames 0 and 1 (targets, blue noise).
    while (graph.FrameCounter < 2) renderFrame(position);
    for (int32_t i = 0; i < WarmUpFrames; ++i) renderFrame(position);
}

ReloadReport DirectorSession::poll(uint32_t position) {
    ReloadReport report;
    std::vector<std::string> pieces;
    for (const std::string& path : watch_.poll()) {
        if (path == files_.project) {
            const auto begin = std::chrono::steady_clock::now();
            report.project = true;
            reloadProject(position);
            report.projectMs = msSince(begin);
        } else if (path == files_.song) {
            report.song = true;
            reloadSong();
        } else {
            pieces.push_back(path);
        }
    }
    if (!pieces.empty()) {
        report.shaders = true;
        reloadShaders(pieces);
        report.shaderMs = shaders_.lastBuildMs();
    }
    return report;
}

bool DirectorSession::reloadProject(uint32_t position) {
    std::vector<SourceError> errors;
    LoadedProject loaded;
    if (!loadProjectFile(files_.project, picture_, &clock_, false, loaded, errors)) {
        projectErrors_ = errors;
        return false;
    }
    projectErrors_.clear();
    shaders_.reflectAll(*loaded.graph);
    // A graph that has run its first frames hands over what the save left unchanged and
    // its frame numbers, so the jitter pattern and the history ring go on as they were.
    const bool continues = project_.graph->FrameCounter >= 2;
    carriedNodes_ = continues ? carryOverNodes(*project_.graph, project_.names, *loaded.graph, loaded.names) : 0;
    project_ = std::move(loaded);
    project_.graph->executeObserver = observer_;
    ++generation_;
    takeShots();
    if (!continues) warmUp(position);
    return true;
}

bool DirectorSession::reloadShaders(const std::vector<std::string>& pieces) {
    return shaders_.rebuildUsing(pieces, *project_.graph);
}

bool DirectorSession::reloadSong() {
    std::string source;
    std::vector<SourceError> errors;
    if (!readSourceFile(files_.song, source)) {
        songErrors_ = {{files_.song, 0, "cannot read the song source"}};
        return false;
    }
    std::shared_ptr<SongRender> song = SongRender::compile(files_.song, source, files_.sampleBank, errors);
    if (!song) {
        songErrors_ = errors;
        return false;
    }
    songErrors_.clear();
    sections_ = readSongSections(source);
    // Only the newest save renders: an older one still rendering gives its core back.
    if (pending_) pending_->cancel();
    pending_ = std::move(song);
    pending_->start();
    return true;
}

std::shared_ptr<SongRender> DirectorSession::songFor(int64_t frame) {
    if (pending_ && (pending_->renderedFrames() > frame || pending_->finished())) {
        if (song_) song_->cancel();
        song_ = std::move(pending_);
        pending_.reset();
    }
    return song_;
}

std::vector<SourceError> DirectorSession::errors() const {
    std::vector<SourceError> all = projectErrors_;
    all.insert(all.end(), songErrors_.begin(), songErrors_.end());
    const std::vector<SourceError> shaderErrors = shaders_.errors();
    all.insert(all.end(), shaderErrors.begin(), shaderErrors.end());
    return all;
}

}  // namespace vantrel::director
