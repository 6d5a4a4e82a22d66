#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/PlayClock.h"
#include "graph/PictureSize.h"
#include "tools/director/ProjectLoad.h"
#include "tools/director/ShaderSources.h"
#include "tools/director/SongRender.h"
#include "tools/director/SourceError.h"
#include "tools/director/SourceWatch.h"
#include "tools/director/Timeline.h"

namespace vantrel::director {

// The sources the director plays from.
struct DirectorFiles {
    std::string project;     // .vproj, read by the project tool's source reader
    std::string song;        // .song, compiled by the song compiler
    std::string shaders;     // the folder of GLSL pieces
    std::string sampleBank;  // the General MIDI bank (gm.dls)
};

// The position the graph sees: the transport's, set before each frame.
class DirectorClock final : public PlayClock {
public:
    uint32_t position = LatencyOffset;
    uint32_t playPosition() override { return position; }
};

// What one poll reloaded, and how long each reload took.
struct ReloadReport {
    bool project = false;   // a new graph is running (or the error was recorded)
    bool shaders = false;   // programs were rebuilt
    bool song = false;      // a new song is rendering
    double projectMs = 0;   // read, build, load and warm-up
    double shaderMs = 0;    // compile and link of the programs that use the changed pieces
};

// The director's core, without window or sound device: the production's graph, programs
// and song built from the files on disk, one frame at a given play position, and the
// reload of whatever source changed, keeping the last good version of each when the
// new one is wrong. Needs a current OpenGL context with the function table resolved.
class DirectorSession {
public:
    DirectorSession();
    ~DirectorSession();
    DirectorSession(const DirectorSession&) = delete;
    DirectorSession& operator=(const DirectorSession&) = delete;

    // Programs, project and song (its render starts on its own thread). False with the
    // reason when a source is wrong at start: there is no last good version yet.
    bool start(const DirectorFiles& files, const PictureSize& picture, std::string& error);

    // One graph frame at `position` (frames at 44,100 per second plus LatencyOffset, as
    // the production's clock); FrameCounter advances.
    void renderFrame(uint32_t position);
    // The frames a fresh graph or a jump needs before its picture at `position` is the one
    // continuous playback shows there: the graph's first two frames when it has not run yet,
    // then a few at `position` to refill the frame history the temporal filter reads.
    void warmUp(uint32_t position);

    // Polls the sources and reloads what changed and settled. Cheap enough for every frame
    // while sourcesNotified(); a few times a second otherwise.
    ReloadReport poll(uint32_t position);
    // The reloads poll performs, also callable directly. True when the new version runs.
    bool reloadProject(uint32_t position);
    bool reloadShaders(const std::vector<std::string>& pieces);
    bool reloadSong();

    // The newest song whose render has reached `frame` (or finished): what playback at
    // `frame` should read. Older songs are released once a newer one takes over.
    std::shared_ptr<SongRender> songFor(int64_t frame);
    // The song the last good save made, which may still be rendering.
    std::shared_ptr<SongRender> newestSong() const { return pending_ ? pending_ : song_; }

    // Every source's current error, empty when all last saves were good.
    std::vector<SourceError> errors() const;
    DemoGraph& graph() { return *project_.graph; }
    // Node names as the project source gives them, by node index.
    const std::vector<std::string>& nodeNames() const { return project_.names; }
    // Counts the graphs loaded: a new graph drops what was attached to the old one.
    int32_t generation() const { return generation_; }
    // How many nodes the last project reload carried over from the graph before it.
    int32_t carriedNodes() const { return carriedNodes_; }
    // Set on every graph this session loads (GPU timing); null for none.
    void setExecuteObserver(ExecuteObserver* observer);
    // The project's shots and the song's sections, as of the last good saves.
    const std::vector<TimelineShot>& shots() const { return shots_; }
    const std::vector<TimelineSection>& sections() const { return sections_; }
    const DirectorFiles& files() const { return files_; }
    bool sourcesNotified() const { return watch_.notified(); }
    const ShaderSources& shaders() const { return shaders_; }
    DirectorClock& clock() { return clock_; }
    const PictureSize& picture() const { return picture_; }

private:
    DirectorFiles files_;
    PictureSize picture_;
    DirectorClock clock_;
    LoadedProject project_;
    ShaderSources shaders_;
    std::shared_ptr<SongRender> song_;     // playing
    std::shared_ptr<SongRender> pending_;  // rendering, takes over when it reaches the play position
    SourceWatch watch_;
    std::vector<SourceError> projectErrors_;
    std::vector<SourceError> songErrors_;
    std::vector<TimelineShot> shots_;
    std::vector<TimelineSection> sections_;
    int32_t generation_ = 0;
    int32_t carriedNodes_ = 0;
    ExecuteObserver* observer_ = nullptr;

    void takeShots();
};

}  // namespace vantrel::director
