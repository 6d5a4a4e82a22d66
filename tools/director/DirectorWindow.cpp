/*
 * The director's window: an SDL window with an OpenGL 4.3 compatibility context, where the
 * session's graph draws the production and ImGui panels are drawn over it. runDirectorWindow opens
 * the window and starts the session, then loops until Escape or a close. Each pass handles events
 * (keys go to the transport through handleKey, right-drags turn the free camera) and measures the
 * frame time. It polls the sources when the folder reports a change or every quarter second, and
 * reattaches the timing and the free camera when a new graph generation appears. It then moves the
 * camera, syncs the sound and the transport, renders the graph and copies it into a texture, and
 * draws the panels. Everything the loop keeps lives in DirectorWindowState; renderPicture must run
 * before the ImGui frame, because drawPicture shows the texture it fills.
 */
#include "tools/director/DirectorWindow.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gl/GlFunctionTable.h"
#include "graph/DemoGraph.h"
#include "render/LetterboxRect.h"
#include "render/RenderTargetOwner.h"
#include "render/RenderTarget.h"
#include "tools/director/DirectorSession.h"
#include "tools/director/FreeCamera.h"
#include "tools/director/PassTiming.h"
#include "tools/director/SoundPlayer.h"
#include "tools/director/Transport.h"

namespace vantrel::director {
namespace {

// Height in pixels of the strip; drawTimeline splits it into rows at 2, 20 and 38 pixels from its
// top for sections, shots and beat ticks.
constexpr int32_t StripHeight = 56;       // the timeline strip along the bottom
// The loop adds its frame seconds to a counter and polls once the counter reaches this, unless a
// folder notification polls sooner.
constexpr double PollSeconds = 0.25;      // sources polled without folder notifications
constexpr int32_t BeatsPerBar = 4;

// Steady clock, so changes to the system clock do not disturb the measured seconds; used for the
// start-up time report.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What the window adds to the graph's frame, summed over the session and printed at the
// end: its own drawing (the picture copy and the panels) on the CPU and the GPU beside
// the GPU time of the graph's passes, and the whole loop's time per frame.
struct WindowCost {
    // Counts every loop; loopMs skips the first loop's time, which is why print divides it by
    // frames - 1.
    int64_t frames = 0;
    int64_t framesRead = 0;  // frames whose GPU times were read back
    // The PassTiming read count seen last; when it changes, a new set of GPU times has arrived.
    int64_t lastRead = 0;
    double loopMs = 0, windowCpuMs = 0, windowGpuMs = 0, passesGpuMs = 0;

    // GPU times arrive only when PassTiming has read back a frame, so they are summed and averaged
    // per read frame, while CPU time is averaged per loop. For example, three loops with a single
    // new read-back add the GPU times once and the CPU times three times.
    void add(double windowCpu, const PassTiming& timing, double loop) {
        if (frames++ > 0) loopMs += loop;  // the first loop includes the start
        windowCpuMs += windowCpu;
        if (timing.framesRead() != lastRead) {
            lastRead = timing.framesRead();
            ++framesRead;
            windowGpuMs += timing.windowMs();
            passesGpuMs += timing.totalMs();
        }
    }
    // Prints nothing with fewer than two loops or no GPU read-back. The window's share is its CPU
    // mean plus its GPU mean over the passes' GPU mean: passes at 10 ms and window work at 0.3 ms
    // CPU plus 0.2 ms GPU print 5 %.
    void print() const {
        if (frames < 2 || framesRead == 0) return;
        const double passes = passesGpuMs / double(framesRead);
        const double window = windowCpuMs / double(frames) + windowGpuMs / double(framesRead);
        std::fprintf(stderr,
                     "vantrel-director: %lld frames, %.1f ms a frame; the graph's passes %.1f ms (GPU); the window's "
                     "own drawing %.2f ms (CPU) + %.2f ms (GPU), %.2f %% of the passes\n",
                     static_cast<long long>(frames), loopMs / double(frames - 1), passes, windowCpuMs / double(frames),
                     windowGpuMs / double(framesRead), passes > 0 ? 100.0 * window / passes : 0.0);
    }
};

// Everything the window's loop keeps between frames.
struct DirectorWindowState {
    SDL_Window* window = nullptr;
    // Drawable size of the window in pixels, taken again from SDL whenever the size changes.
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    PictureSize picture;
    DirectorSession session;
    PassTiming timing;
    FreeCamera freeCamera;
    SoundPlayer sound;
    // Replaced once the session has started by a transport built from the graph's EndTime.
    Transport transport{0};
    // Compared with Transport::jumps() so that the sound seeks only after a jump it has not
    // followed yet.
    uint32_t soundJumps = 0;  // the transport's jump count the sound was last moved at
    bool quit = false;
    bool panels = true;
    // A still picture after a jump shows the settled frame. Reloads keep the frame
    // history, and a paused picture settles over the frames that follow them.
    bool needsWarmUp = true;
    // Session generation that the timing and the free camera are attached to; a mismatch means a
    // new graph.
    int32_t generation = 0;
    // Node index shown in the inspector, -1 for none; reset when a reload leaves fewer nodes.
    int32_t inspected = -1;
    std::string lastKeyLine;
    // Texture of the picture's render size, refilled every frame by renderPicture and shown by
    // drawPicture.
    uint32_t pictureTexture = 0;
    // Frame time smoothed over about ten frames; fps is derived from it.
    double frameMs = 0;
    double fps = 0;
    bool draggingCamera = false;
    WindowCost cost;
    std::chrono::steady_clock::time_point windowWorkBegin;
    // ImGui writes the node filter into this buffer; the text plus its terminator fit in 64 bytes.
    char nodeFilter[64] = {};
};

// Falls back to "node N" for indices outside the name list, so -1 gives "node -1".
std::string nodeLabel(const DirectorSession& session, int32_t node) {
    const std::vector<std::string>& names = session.nodeNames();
    return node >= 0 && node < static_cast<int32_t>(names.size()) ? names[node] : "node " + std::to_string(node);
}

// Sections or shots: the start of the next (+1) or of the current/previous (-1) one.
double neighbourStart(const DirectorSession& session, double beat, int direction) {
    // Section starts are used, or shot starts only when the song has no sections; 0 is always
    // added so Page Up can reach the beginning.
    std::vector<double> starts;
    for (const TimelineSection& s : session.sections()) starts.push_back(s.from);
    if (starts.empty()) {
        for (const TimelineShot& s : session.shots()) starts.push_back(s.from);
    }
    starts.push_back(0);
    std::sort(starts.begin(), starts.end());
    if (direction > 0) {
        for (double s : starts) {
            // The small margin makes Page Down move on to the next start even when the playhead
            // sits exactly on one; with no later start the beat stays where it is.
            if (s > beat + 1e-6) return s;
        }
        return beat;
    }
    // Picks the last start more than half a beat back. With starts 0, 16 and 32, beat 16.3 gives 0
    // because 16 is not below 15.8, while beat 17 gives 16.
    double best = 0;
    for (double s : starts) {
        if (s < beat - 0.5) best = s;  // half a beat in, Page Up goes to this section's start
    }
    return best;
}

// Maps keys to transport and view actions. The caller compares the transport's jump count before
// and after the call to know whether a warm-up is needed.
void handleKey(DirectorWindowState& st, const SDL_KeyboardEvent& key) {
    Transport& t = st.transport;
    const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
    const double beat = t.beat();
    switch (key.keysym.sym) {
        case SDLK_ESCAPE: st.quit = true; break;
        case SDLK_SPACE: t.togglePlay(); break;
        case SDLK_RIGHT: t.stepBeats(shift ? BeatsPerBar : 1); break;
        case SDLK_LEFT: t.stepBeats(shift ? -BeatsPerBar : -1); break;
        case SDLK_PAGEDOWN: t.seekBeat(neighbourStart(st.session, beat, +1)); break;
        case SDLK_PAGEUP: t.seekBeat(neighbourStart(st.session, beat, -1)); break;
        case SDLK_HOME: t.seekBeat(0); break;
        case SDLK_END: t.seekBeat(t.endBeat()); break;
        // L loops the shot under the playhead, or clears the loop when one is set or no shot
        // covers the beat.
        case SDLK_l: {
            const std::vector<TimelineShot>& shots = st.session.shots();
            const int32_t shot = stretchAt(shots, beat);
            if (t.looping() || shot < 0) {
                t.clearLoop();
            } else {
                t.setLoop(shots[shot].from, shots[shot].to);
            }
            break;
        }
        case SDLK_LEFTBRACKET: t.setLoopStart(beat); break;
        case SDLK_RIGHTBRACKET: t.setLoopEnd(beat); break;
        case SDLK_1: t.setSpeedIndex(0); break;
        case SDLK_2: t.setSpeedIndex(1); break;
        case SDLK_3: t.setSpeedIndex(2); break;
        case SDLK_4: t.setSpeedIndex(3); break;
        case SDLK_F1: st.panels = !st.panels; break;
        // Switching the camera changes the picture, so the next paused frame warms up again;
        // warmUp only runs while paused.
        case SDLK_c:
            if (st.freeCamera.enabled()) {
                st.freeCamera.disable(st.session.graph());
            } else {
                st.freeCamera.enable(st.session.graph());
            }
            st.needsWarmUp = true;
            break;
        // K works only with the free camera: the key line goes to stdout for copying and stays
        // shown in the overlay.
        case SDLK_k:
            if (st.freeCamera.enabled()) {
                st.lastKeyLine = st.freeCamera.keyLine(st.session.graph(), beat, st.session.nodeNames());
                std::printf("%s\n", st.lastKeyLine.c_str());
                std::fflush(stdout);
            }
            break;
        default: break;
    }
}

// W A S D (Q E down and up) move the free camera, at a speed per second of wall time.
void steerFreeCamera(DirectorWindowState& st, double seconds) {
    if (!st.freeCamera.enabled()) return;
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    // Two units per second, eight with Shift: a 1/60 s frame moves about 0.033 units, or 0.133
    // with Shift.
    const float step = static_cast<float>(seconds) * ((SDL_GetModState() & KMOD_SHIFT) ? 8.0f : 2.0f);
    // Opposite keys held together cancel to zero on each axis.
    const float forward = (keys[SDL_SCANCODE_W] ? step : 0) - (keys[SDL_SCANCODE_S] ? step : 0);
    const float right = (keys[SDL_SCANCODE_D] ? step : 0) - (keys[SDL_SCANCODE_A] ? step : 0);
    const float up = (keys[SDL_SCANCODE_E] ? step : 0) - (keys[SDL_SCANCODE_Q] ? step : 0);
    // No warm-up while it moves: the picture settles over the frames that follow, as in
    // playback, and the camera answers at the frame rate.
    if (forward != 0 || right != 0 || up != 0) st.freeCamera.move(forward, right, up);
}

// The sound follows the transport's jumps; while it plays, the transport follows it.
void syncSound(DirectorWindowState& st, double seconds) {
    // songFor picks the song whose render has reached the current frame, so a newer render only
    // takes over once it can play from there.
    Transport& t = st.transport;
    if (st.sound.isOpen()) st.sound.setSong(st.session.songFor(static_cast<int64_t>(t.frame())));
    // Without a sound device, or with the transport's sound off, time comes from the wall clock
    // and the sound stays silent.
    if (!st.sound.isOpen() || !t.soundOn()) {
        st.sound.setSounding(false);
        t.advance(seconds);
        return;
    }
    // First catches jumps made since the last sync, such as keys or clicks on the strip, so the
    // sound starts from the transport's frame.
    if (st.soundJumps != t.jumps()) {
        st.sound.seek(static_cast<int64_t>(t.frame()));
        st.soundJumps = t.jumps();
    }
    st.sound.setSounding(true);
    // The transport takes its position from the sound's cursor; a loop wrap inside followSound
    // raises the jump count, so the check runs again afterwards.
    t.followSound(static_cast<double>(st.sound.cursor()));
    if (st.soundJumps != t.jumps()) {  // the loop wrapped
        st.sound.seek(static_cast<int64_t>(t.frame()));
        st.soundJumps = t.jumps();
    }
}

// The graph draws into the window's framebuffer at its letterbox place; the picture is
// copied from there into a texture the panels' background shows.
void renderPicture(DirectorWindowState& st) {
    // Clears the whole window first, because the graph only draws into its letterbox place and
    // would leave stale pixels elsewhere.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, st.windowWidth, st.windowHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Applied before the warm-up and the frame so that both render with the free camera's pose.
    if (st.freeCamera.enabled()) st.freeCamera.apply(st.session.graph());
    const uint32_t position = st.transport.playPosition();
    // The warm-up runs only while paused; during playback the picture settles over the frames that
    // follow. The flag clears either way, so a jump made while playing does not cause a warm-up on
    // a later pause.
    if (st.needsWarmUp && !st.transport.playing()) st.session.warmUp(position);
    st.needsWarmUp = false;
    // beginFrame and renderFrame come before windowWorkBegin, so the graph's passes stay out of
    // the window's measured cost.
    st.timing.beginFrame();
    st.session.renderFrame(position);
    // The window's own work from here on, timed apart (ended after the panels).
    st.windowWorkBegin = std::chrono::steady_clock::now();
    st.timing.beginWindowWork();
    // Framebuffer 0 is bound again, because the graph's passes may leave another framebuffer
    // bound.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, st.pictureTexture);
    // Copies renderWidth by renderHeight pixels from row letterboxY of the window's framebuffer to
    // the texture's origin; the texture was allocated at the same size in openWindow.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, st.picture.letterboxY(), st.picture.renderWidth,
                        st.picture.renderHeight);
    glBindTexture(GL_TEXTURE_2D, 0);
    glViewport(0, 0, st.windowWidth, st.windowHeight);
    // Cleared again so that the panels draw over black and the picture comes only from the scaled
    // texture.
    glClear(GL_COLOR_BUFFER_BIT);
}

void drawPicture(DirectorWindowState& st) {
    // Letterboxed into the area above the strip, keeping the picture's shape; the panels
    // count rows from the top.
    const int32_t areaHeight = st.windowHeight - StripHeight;
    const LetterboxRect r = letterboxRect(st.picture.renderWidth, st.picture.renderHeight, st.windowWidth, areaHeight);
    // ImGui counts rows from the top and the letterbox rectangle counts them from the bottom: an
    // area 544 high with r.y 32 and height 480 puts p0.y at 32. The UVs (0,1) to (1,0) flip the
    // texture, whose first row is the bottom one.
    const ImVec2 p0(static_cast<float>(r.x), static_cast<float>(areaHeight - r.y - r.height));
    ImGui::GetBackgroundDrawList()->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(st.pictureTexture)),
                                             p0, ImVec2(p0.x + float(r.width), p0.y + float(r.height)), ImVec2(0, 1),
                                             ImVec2(1, 0));
}

// Beats map linearly onto the full width over [0, end]; end is at least 1 so that an empty
// timeline divides by one. With end 128 and a width of 960, a beat is 7.5 pixels.
void drawTimeline(DirectorWindowState& st) {
    Transport& t = st.transport;
    const float width = static_cast<float>(st.windowWidth);
    const float top = static_cast<float>(st.windowHeight - StripHeight);
    ImGui::SetNextWindowPos(ImVec2(0, top));
    ImGui::SetNextWindowSize(ImVec2(width, StripHeight));
    ImGui::Begin("timeline", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const double end = std::max(t.endBeat(), 1.0);
    auto x = [&](double beat) { return static_cast<float>(beat / end) * width; };
    const float sectionsTop = top + 2, shotsTop = top + 20, ticksTop = top + 38, bottom = top + StripHeight;
    // Eight colours are reused in turn: sections by their index, shots by their choice value.
    static const ImU32 colours[] = {IM_COL32(70, 90, 140, 255), IM_COL32(120, 80, 60, 255),
                                    IM_COL32(70, 120, 80, 255), IM_COL32(130, 110, 50, 255),
                                    IM_COL32(110, 70, 120, 255), IM_COL32(60, 110, 120, 255),
                                    IM_COL32(120, 60, 70, 255), IM_COL32(90, 90, 90, 255)};
    const std::vector<TimelineSection>& sections = st.session.sections();
    for (size_t i = 0; i < sections.size(); ++i) {
        draw->AddRectFilled(ImVec2(x(sections[i].from), sectionsTop), ImVec2(x(sections[i].to), shotsTop - 2),
                            colours[i % 8]);
        draw->AddText(ImVec2(x(sections[i].from) + 3, sectionsTop), IM_COL32_WHITE, sections[i].name.c_str());
    }
    for (const TimelineShot& shot : st.session.shots()) {
        draw->AddRectFilled(ImVec2(x(shot.from), shotsTop), ImVec2(x(shot.to), ticksTop - 2),
                            colours[static_cast<uint32_t>(shot.choice) % 8]);
        draw->AddLine(ImVec2(x(shot.from), shotsTop), ImVec2(x(shot.from), ticksTop - 2), IM_COL32(0, 0, 0, 255));
    }
    for (int beat = 0; beat <= static_cast<int>(end); ++beat) {
        const bool bar = beat % BeatsPerBar == 0;
        // Beat ticks are drawn only when beats are at least 4 pixels apart; bar ticks are always
        // drawn and start 8 pixels higher.
        if (!bar && width / end < 4) continue;
        draw->AddLine(ImVec2(x(beat), bar ? ticksTop : ticksTop + 8), ImVec2(x(beat), bottom),
                      bar ? IM_COL32(200, 200, 200, 255) : IM_COL32(110, 110, 110, 255));
    }
    if (t.looping()) {
        draw->AddRectFilled(ImVec2(x(t.loopFrom()), top), ImVec2(x(t.loopTo()), bottom), IM_COL32(255, 255, 0, 50));
    }
    draw->AddLine(ImVec2(x(t.beat()), top), ImVec2(x(t.beat()), bottom), IM_COL32(255, 60, 40, 255), 2.0f);
    // Click or drag anywhere on the strip: seek there.
    ImGui::SetCursorScreenPos(ImVec2(0, top));
    // An invisible button covering the strip takes clicks and drags, and stays active while the
    // mouse button is held.
    ImGui::InvisibleButton("seek", ImVec2(width, StripHeight));
    if (ImGui::IsItemActive()) {
        // Seeks only when the beat moves by more than a thousandth, so holding the mouse still
        // does not jump (and warm up) every frame.
        const double beat = std::clamp(double(ImGui::GetIO().MousePos.x) / width * end, 0.0, end);
        if (std::fabs(beat - t.beat()) > 1e-3) {
            t.seekBeat(beat);
            st.needsWarmUp = true;
        }
    }
    ImGui::End();
}

void drawOverlay(DirectorWindowState& st) {
    Transport& t = st.transport;
    DirectorSession& session = st.session;
    const double beat = t.beat();
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.6f);
    ImGui::Begin("Director", nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
    const int32_t section = stretchAt(session.sections(), beat);
    const int32_t shot = stretchAt(session.shots(), beat);
    // Bars and beats count from 1: beat 9.5 shows bar 3.2.
    ImGui::Text("beat %.2f  bar %d.%d  %s", beat, static_cast<int>(beat) / BeatsPerBar + 1,
                static_cast<int>(beat) % BeatsPerBar + 1, t.playing() ? "playing" : "paused");
    ImGui::Text("section %s  shot %d (chain %d)", section >= 0 ? session.sections()[section].name.c_str() : "-",
                shot + 1, shot >= 0 ? session.shots()[shot].choice : -1);
    ImGui::Text("speed %gx%s%s", t.speed(), t.soundOn() ? "  sound" : "",
                st.sound.waiting() && t.soundOn() ? " (waiting for the render)" : "");
    if (t.looping()) ImGui::Text("loop %.2f .. %.2f", t.loopFrom(), t.loopTo());
    ImGui::Text("%.1f fps  frame %.1f ms  GPU %.2f ms  panels %.2f ms", st.fps, st.frameMs, st.timing.totalMs(),
                st.timing.windowMs());
    if (std::shared_ptr<SongRender> song = session.newestSong()) {
        if (!song->finished()) {
            // Frames are converted to seconds at 44,100 a second, the production's rate.
            ImGui::Text("song rendering: %.1f s of %.1f s", song->renderedFrames() / 44100.0, song->endFrame() / 44100.0);
        } else {
            ImGui::Text("song compiled in %.2f s, rendered in %.2f s", song->compileSeconds(), song->renderSeconds());
        }
    }
    if (st.freeCamera.enabled()) ImGui::Text("free camera: W A S D Q E, right drag turns, K prints the key");
    if (!st.lastKeyLine.empty()) ImGui::TextUnformatted(st.lastKeyLine.c_str());
    if (ImGui::CollapsingHeader("GPU time per pass", ImGuiTreeNodeFlags_DefaultOpen)) {
        int shown = 0;
        for (const PassTime& pass : st.timing.passes()) {
            // The list stops at 16 entries, or at the first pass under 0.001 ms, after which no
            // further pass is shown either.
            if (++shown > 16 || pass.ms < 0.001) break;
            ImGui::Text("%8.3f ms  %s", pass.ms, nodeLabel(session, pass.node).c_str());
        }
    }
    ImGui::End();

    const std::vector<SourceError> errors = session.errors();
    if (!errors.empty()) {
        // Pivot (0,1) anchors the window's lower left corner 8 pixels above the strip; each
        // error's text is cut to 400 characters.
        ImGui::SetNextWindowPos(ImVec2(8, static_cast<float>(st.windowHeight - StripHeight - 8)), ImGuiCond_Always,
                                ImVec2(0, 1));
        ImGui::SetNextWindowBgAlpha(0.85f);
        ImGui::Begin("Errors (the last good version runs)", nullptr,
                     ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
        for (const SourceError& e : errors) {
            ImGui::TextColored(ImVec4(1, 0.4f, 0.3f, 1), "%s", e.text().substr(0, 400).c_str());
        }
        ImGui::End();
    }
}

void drawInspector(DirectorWindowState& st) {
    DirectorSession& session = st.session;
    DemoGraph& graph = session.graph();
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(st.windowWidth) - 8, 8), ImGuiCond_FirstUseEver, ImVec2(1, 0));
    ImGui::SetNextWindowBgAlpha(0.6f);
    ImGui::Begin("Node", nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
    // A reload may shrink the graph, so an index past its end is dropped before anything reads it.
    if (st.inspected >= graph.nodeCount()) st.inspected = -1;
    const std::string current = st.inspected >= 0 ? nodeLabel(session, st.inspected) : "(pick a node)";
    ImGui::SetNextItemWidth(160);
    ImGui::InputTextWithHint("##find", "find a node", st.nodeFilter, sizeof st.nodeFilter);
    ImGui::SameLine();
    if (ImGui::BeginCombo("node", current.c_str())) {
        // Names holding the typed text, upper and lower case alike.
        auto lower = [](std::string text) {
            for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return text;
        };
        const std::string wanted = lower(st.nodeFilter);
        for (int32_t i = 0; i < graph.nodeCount(); ++i) {
            const std::string label = nodeLabel(session, i);
            if (!wanted.empty() && lower(label).find(wanted) == std::string::npos) continue;
            if (ImGui::Selectable(label.c_str(), i == st.inspected)) st.inspected = i;
        }
        ImGui::EndCombo();
    }
    // A node slot may be null, and then nothing is shown below the picker.
    if (st.inspected >= 0 && graph.nodes[st.inspected]) {
        const Node* node = graph.nodes[st.inspected];
        ImGui::Text("%s, %d inputs, %d outputs", graph.nodeTypes[static_cast<int32_t>(node->type)].name,
                    node->inputCount, node->outputCount);
        // At most 32 outputs are listed.
        for (int32_t j = 0; j < node->outputCount && j < 32; ++j) {
            const OutputSlot& out = node->outputs[j];
            if (out.kind == KindFloat) {
                ImGui::Text("out %d = %g", j, asFloat(out.value));
            } else {
                ImGui::Text("out %d = %d", j, asInt(out.value));
            }
        }
        // A pass node's render target: its own, or the framebuffer it draws into.
        GLuint texture = 0;
        if (const auto* owner = dynamic_cast<const RenderTargetOwner*>(node); owner && owner->target) {
            texture = owner->target->texture(0);
        } else if (graph.nodeTypes[static_cast<int32_t>(node->type)].runsProgram && node->inputCount > 0) {
            const int32_t framebuffer = node->inputInt(node->inputCount - 1);
            if (framebuffer > 0) {
                GLint saved = 0;
                glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &saved);
                gl.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
                GLint name = 0;
                gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                         GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
                gl.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(saved));
                texture = static_cast<GLuint>(name);
            }
        }
        if (texture != 0) {
            // Fixed at 320 pixels wide, with the height following the picture's shape: a 1280 by
            // 720 picture shows at 320 by 180.
            const float w = 320, h = w * float(st.picture.renderHeight) / float(st.picture.renderWidth);
            ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)), ImVec2(w, h), ImVec2(0, 1),
                         ImVec2(1, 0));
        }
    }
    ImGui::End();
}

// The attributes must be set before the window is created, and the function table must be resolved
// on the current context before any gl call. Every failure returns false with the reason in
// `error`.
bool openWindow(DirectorWindowState& st, const DirectorOptions& options, std::string& error) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    st.picture = {options.width, options.height, windowHeightWithBars(options.height)};
    // Room for the panels at small picture sizes; the graph draws into the lower left.
    st.windowWidth = std::max(options.width, 960);
    st.windowHeight = std::max(st.picture.windowHeight, 600);
    st.window = SDL_CreateWindow("Vantrel director", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, st.windowWidth,
                                 st.windowHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!st.window) {
        error = std::string("no window: ") + SDL_GetError();
        return false;
    }
    // The graph draws into the window's framebuffer at the picture's own size, so the
    // window may grow (the picture is scaled into it) but not shrink below that.
    SDL_SetWindowMinimumSize(st.window, st.windowWidth, st.windowHeight);
    SDL_GLContext context = SDL_GL_CreateContext(st.window);
    if (!context) {
        error = std::string("no OpenGL 4.3 compatibility context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(st.window, context);
    // With vsync off, the loop is not held to the display's refresh, so frame times show the work
    // itself.
    SDL_GL_SetSwapInterval(0);
    const char* driver = SDL_GetCurrentVideoDriver();
    // The X11 driver resolves functions through GLX; any other driver uses EGL.
    const GlWindowSystem system =
        driver && std::strcmp(driver, "x11") == 0 ? GlWindowSystem::Glx : GlWindowSystem::Egl;
    const char* missing = resolveGlFunctionTable(
        gl, system, [](const char* name) { return reinterpret_cast<GlProc>(SDL_GL_GetProcAddress(name)); });
    if (missing) {
        error = std::string("the OpenGL context lacks ") + missing;
        return false;
    }
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    // No ini file is read or written, so panel positions do not persist between runs.
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(st.window, context);
    ImGui_ImplOpenGL3_Init("#version 130");

    glGenTextures(1, &st.pictureTexture);
    glBindTexture(GL_TEXTURE_2D, st.pictureTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Storage is allocated with no pixel data; renderPicture fills it every frame.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, options.width, options.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

}  // namespace

// Returns DirectorFailed when video, the window, the context or the session cannot start, and
// DirectorDone after the loop ends.
int runDirectorWindow(const DirectorOptions& options) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "vantrel-director: no video: %s\n", SDL_GetError());
        return DirectorFailed;
    }
    auto st = std::make_unique<DirectorWindowState>();
    std::string error;
    if (!openWindow(*st, options, error)) {
        std::fprintf(stderr, "vantrel-director: %s\n", error.c_str());
        SDL_Quit();
        return DirectorFailed;
    }
    // A blank window while the programs compile.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(st->window);
    const auto startBegin = std::chrono::steady_clock::now();
    if (!st->session.start(options.files, st->picture, error)) {
        std::fprintf(stderr, "vantrel-director: %s\n", error.c_str());
        SDL_Quit();
        return DirectorFailed;
    }
    std::fprintf(stderr, "vantrel-director: started in %.1f s (%s, %s, %s)\n", secondsSince(startBegin),
                 options.files.project.c_str(), options.files.song.c_str(), options.files.shaders.c_str());
    // The session sets the timing as observer on every graph it loads, reloads included.
    st->session.setExecuteObserver(&st->timing);
    st->timing.watch(&st->session.graph());
    st->generation = st->session.generation();
    st->transport = Transport(st->session.graph().EndTime);
    st->transport.seekBeat(options.startBeat);
    st->transport.setPlaying(options.play);
    // Without a sound device the director still runs; syncSound then advances the transport by
    // wall time.
    if (!st->sound.open()) std::fprintf(stderr, "vantrel-director: no sound device: %s\n", SDL_GetError());

    auto last = std::chrono::steady_clock::now();
    double sincePoll = 0;
    while (!st->quit) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            ImGui_ImplSDL2_ProcessEvent(&event);
            if (event.type == SDL_QUIT) st->quit = true;
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                SDL_GL_GetDrawableSize(st->window, &st->windowWidth, &st->windowHeight);
            }
            // While an ImGui text field has focus (the node filter), keys go to it and not to
            // handleKey, so typing a C does not toggle the camera.
            const bool typing = ImGui::GetIO().WantTextInput;
            if (event.type == SDL_KEYDOWN && !typing) {
                const uint32_t jumps = st->transport.jumps();
                handleKey(*st, event.key);
                if (jumps != st->transport.jumps()) st->needsWarmUp = true;
            }
            if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_RIGHT) st->draggingCamera = true;
            if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_RIGHT) st->draggingCamera = false;
            if (event.type == SDL_MOUSEMOTION && st->draggingCamera && st->freeCamera.enabled()) {
                // 0.2 per pixel of motion; the vertical motion is negated, so moving the mouse up
                // gives a positive pitch change.
                st->freeCamera.turn(event.motion.xrel * 0.2f, -event.motion.yrel * 0.2f);
            }
        }
        const auto now = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(now - last).count();
        last = now;
        // Smoothed over about ten frames.
        st->frameMs = st->frameMs > 0 ? st->frameMs * 0.9 + seconds * 100.0 : seconds * 1000.0;
        st->fps = st->frameMs > 0 ? 1000.0 / st->frameMs : 0;

        sincePoll += seconds;
        if (st->session.sourcesNotified() || sincePoll >= PollSeconds) {
            sincePoll = 0;
            const ReloadReport report = st->session.poll(st->transport.playPosition());
            // A reload is reported only when no source has an error; the errors themselves are
            // printed just below on every poll.
            if (report.project && st->session.errors().empty()) {
                std::fprintf(stderr, "vantrel-director: project reloaded in %.0f ms (%d of %d nodes kept)\n",
                             report.projectMs, st->session.carriedNodes(), st->session.graph().nodeCount());
            }
            if (report.shaders) std::fprintf(stderr, "vantrel-director: programs rebuilt in %.0f ms\n", report.shaderMs);
            for (const SourceError& e : st->session.errors()) std::fprintf(stderr, "%s\n", e.text().c_str());
        }
        if (st->generation != st->session.generation()) {
            // A new graph: the free camera and the timings belonged to the old one.
            st->generation = st->session.generation();
            st->timing.watch(&st->session.graph());
            if (st->freeCamera.enabled()) {
                // Enabling the camera on the new graph resets its pose, so the old position, yaw,
                // pitch and field of view are copied back after it.
                const FreeCamera pose = st->freeCamera;
                st->freeCamera.enable(st->session.graph());
                std::copy(pose.position, pose.position + 3, st->freeCamera.position);
                st->freeCamera.yaw = pose.yaw;
                st->freeCamera.pitch = pose.pitch;
                st->freeCamera.fov = pose.fov;
            }
        }
        // The camera moves and the transport advances before renderPicture, so the frame shows the
        // new position.
        steerFreeCamera(*st, seconds);
        syncSound(*st, seconds);
        renderPicture(*st);

        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        drawPicture(*st);
        drawTimeline(*st);
        if (st->panels) {
            drawOverlay(*st);
            drawInspector(*st);
        }
        ImGui::Render();
        glViewport(0, 0, st->windowWidth, st->windowHeight);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        // The window's GPU work ends and the frame closes after the panels; the CPU part is
        // measured from windowWorkBegin to now.
        st->timing.endWindowWork();
        st->timing.endFrame();
        st->cost.add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - st->windowWorkBegin).count(),
                     st->timing, seconds * 1000.0);
        SDL_GL_SwapWindow(st->window);
    }
    // The cost summary is printed once the loop ends, before sound, ImGui and SDL shut down.
    st->cost.print();
    st->sound.close();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    SDL_Quit();
    return DirectorDone;
}

}  // namespace vantrel::director
