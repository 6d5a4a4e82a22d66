/*
 * Produces the caption report. A GPU-less copy of the graph is stepped through the beats to learn
 * when each caption is fully shown. Then, for each caption, chosen moments are rendered in a
 * capture session twice: once with the caption texts and once with them cleared.
 * measureCaptionContrast compares the two renders and one row is printed per caption.
 * findCaptionTimes runs before the session starts, and the node indices it records are applied to
 * the session's graph by setCaptionTexts. Texts are cleared only for the second render of each
 * moment and set again right after.
 */
#include "tools/capture/CaptionReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/PlayClock.h"
#include "data/project/EmbeddedProject.h"
#include "graph/DemoGraph.h"
#include "graph/ProjectLoader.h"
#include "render/CaptionNode.h"
#include "tools/capture/Capture.h"
#include "tools/capture/CaptionContrast.h"
#include "tools/capture/CaptureOutputs.h"
#include "tools/capture/CaptureSession.h"

namespace vantrel::capture {
namespace {

// Steps of the scan that finds when each caption is shown.
constexpr double ScanStep = 1.0 / 16.0;
// Frames rendered before the measured one: the temporal filter merges the last four.
constexpr int64_t WarmFrames = 4;
// Upper bound accepted by --moments.
constexpr int32_t MaxMoments = 16;

// only is -1 for every caption. An empty save means no PNG files are written.
struct ReportRequest {
    CaptureSettings settings;
    int32_t moments = 1;
    int32_t only = -1;
    std::string save;
};

// The scan sets position itself, so each renderFrame sees exactly the chosen sample instead of a
// running clock.
class FixedClock final : public PlayClock {
public:
    uint32_t position = 0;
    uint32_t playPosition() override { return position; }
};

// One caption and the beats [from, to) in which it stands on the picture at its full colour.
struct CaptionTime {
    // Index into the graph's nodes, used later to switch this caption's text on the session's
    // graph.
    int32_t node = -1;
    const char* text = "";
    double from = 0, to = 0;
};

// Accepts one to four decimal digits only: no sign, and no overflow of int32_t. For example, "017"
// gives 17, while "12345" is refused by its length before any digit is read.
bool parseCount(const std::string& text, int32_t low, int32_t high, int32_t& value) {
    if (text.empty() || text.size() > 4) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value >= low && value <= high;
}

// Options come in option-value pairs starting at argv[2]. A last option without a value fails; if
// that option is --help, problem is left empty, which the caller takes as a request for the usage
// text.
bool parseReportArguments(int argc, char** argv, ReportRequest& request, std::string& problem) {
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) {
            problem = option == "--help" ? "" : "option " + option + " needs a value";
            return false;
        }
        const std::string value = argv[++i];
        if (option == "--size") {
            if (!parsePictureSize(value, request.settings.width, request.settings.height, problem)) return false;
        } else if (option == "--moments") {
            if (!parseCount(value, 1, MaxMoments, request.moments)) {
                problem = "--moments " + value + ": give 1 to " + std::to_string(MaxMoments);
                return false;
            }
        } else if (option == "--caption") {
            if (!parseCount(value, 0, 1023, request.only)) {
                problem = "--caption " + value + ": give a caption number, 0 or more";
                return false;
            }
        } else if (option == "--save") {
            request.save = value;
        } else if (option == "--dls") {
            request.settings.sampleBankFile = value;
        } else {
            problem = "unknown option " + option;
            return false;
        }
    }
    return true;
}

// The graph evaluated without a GPU every ScanStep beats: a caption is shown when its
// position lies on the picture, and fully shown while its colour is at the brightest it
// reaches on the picture. Its longest fully shown stretch is measured. Captions are
// numbered in the order they first appear.
std::vector<CaptionTime> findCaptionTimes(const PictureSize& picture) {
    DemoGraph* graph = createGraph();
    FixedClock clock;
    graph->withoutGpu = true;
    graph->picture = picture;
    graph->playClock = &clock;
    loadProject(*graph, embeddedProject(), nullptr);

    std::vector<int32_t> captions;
    for (int32_t i = 0; i < graph->nodeCount(); ++i) {
        if (graph->nodes[i] && graph->nodes[i]->type == NodeType::Caption) captions.push_back(i);
    }
    const double end = graph->EndTime;
    // For an end at beat 64 this gives 1024 steps, at beats 0, 1/16, ... up to 63.9375.
    const int64_t steps = static_cast<int64_t>(std::floor(end / ScanStep));
    // The height-to-width ratio: y is on the picture below it, so positions are tested in units of
    // the picture's width.
    const float pictureTop = float(picture.renderHeight) / float(picture.renderWidth);
    // Per caption and step: its colour level while on the picture, -1 while off it.
    std::vector<std::vector<float>> level(captions.size(), std::vector<float>(size_t(steps), -1.0f));
    graph->renderFrame();
    for (int64_t s = 0; s < steps; ++s) {
        const double beat = double(s) * ScanStep;
        // The sample is rounded up, then nudged forward until beatsAt reports at least the step's
        // beat, so the clock never reads earlier than that beat.
        clock.position = static_cast<uint32_t>(std::ceil(beat * SamplesPerBeat));
        while (beatsAt(clock.position) < beat) ++clock.position;
        graph->renderFrame();
        for (size_t c = 0; c < captions.size(); ++c) {
            const Node& node = *graph->nodes[captions[c]];
            // Inputs 4 and 5 are tested against the picture's bounds. The brightest of inputs 6, 7
            // and 8 is the step's level.
            const float x = node.inputFloat(4), y = node.inputFloat(5);
            if (x < 0 || x >= 1 || y < 0 || y >= pictureTop) continue;
            level[c][size_t(s)] = std::max({node.inputFloat(6), node.inputFloat(7), node.inputFloat(8)});
        }
    }

    std::vector<CaptionTime> times;
    for (size_t c = 0; c < captions.size(); ++c) {
        // The peak level over all steps. It stays -1 only if every step had the caption off the
        // picture.
        const float top = *std::max_element(level[c].begin(), level[c].end());
        if (top < 0) continue;  // never on the picture
        CaptionTime time{captions[c], static_cast<const CaptionNode*>(graph->nodes[captions[c]])->text, 0, 0};
        int64_t runStart = -1;
        // Runs one step past the end with full false, so a run lasting to the last step is still
        // closed and measured. Only a strictly longer run replaces, so the earliest of equal runs
        // wins. For example, full steps 32 to 47 give from 2 and to 3.
        for (int64_t s = 0; s <= steps; ++s) {
            const bool full = s < steps && level[c][size_t(s)] >= 0.999f * top;
            if (full && runStart < 0) runStart = s;
            if (!full && runStart >= 0) {
                if (double(s - runStart) * ScanStep > time.to - time.from) {
                    time.from = double(runStart) * ScanStep;
                    time.to = double(s) * ScanStep;
                }
                runStart = -1;
            }
        }
        // Keeps text non-null so the report can build a std::string from it.
        if (time.text == nullptr) time.text = "";
        times.push_back(time);
    }
    // Sorting by the start of the full stretch gives the caption numbers used by --caption and the
    // printed rows.
    std::sort(times.begin(), times.end(), [](const CaptionTime& a, const CaptionTime& b) { return a.from < b.from; });
    delete graph;
    return times;
}

// A null text removes the caption's letters; shown puts back the text recorded by the scan.
void setCaptionTexts(DemoGraph& graph, const std::vector<CaptionTime>& times, bool shown) {
    for (const CaptionTime& time : times) {
        static_cast<CaptionNode*>(graph.nodes[time.node])->text = shown ? time.text : nullptr;
    }
}

}  // namespace

int runCaptionReport(int argc, char** argv, const char* program) {
    ReportRequest request;
    std::string problem;
    if (!parseReportArguments(argc, argv, request, problem)) {
        if (problem.empty()) {
            std::fputs(CaptionReportUsage, stdout);
            return CaptureDone;
        }
        std::fprintf(stderr, "%s: %s\n%s", program, problem.c_str(), CaptionReportUsage);
        return CaptureUsageError;
    }
    const CaptureSettings& settings = request.settings;
    const PictureSize picture{settings.width, settings.height, CaptureSession::windowHeightFor(settings.height)};
    const std::vector<CaptionTime> times = findCaptionTimes(picture);
    // The caption count is known only after the scan, so --caption is range-checked here rather
    // than while parsing.
    if (request.only >= int32_t(times.size())) {
        std::fprintf(stderr, "%s: --caption %d: the production shows captions 0 to %zu\n", program, request.only,
                     times.size() - 1);
        return CaptureUsageError;
    }

    CaptureSession session;
    std::string error;
    if (!session.start(settings, error)) {
        std::fprintf(stderr, "%s: %s\n", program, error.c_str());
        return CaptureFailed;
    }
    DemoGraph& graph = session.graph();

    std::printf("# caption contrast at %dx%d: letters = pixels whose luminance changes by at least half the\n"
                "# largest change when the captions are drawn; background = the picture without captions in\n"
                "# the letters' box widened by a quarter of its height. Ratio = (L1 + 0.05) / (L2 + 0.05) of the\n"
                "# median letter and median background luminance; 'bright' uses the 90th percentile instead.\n",
                settings.width, settings.height);
    std::printf("%-3s %8s %8s %8s %8s %6s %7s  %s\n", "#", "beat", "pixels", "letters", "backgr", "ratio", "bright",
                "text");
    // If no caption is measured, the closing line prints this starting value.
    double lowest = 1e9;
    for (int32_t c = 0; c < int32_t(times.size()); ++c) {
        if (request.only >= 0 && c != request.only) continue;
        const CaptionTime& time = times[size_t(c)];
        CaptionContrast worst;
        double worstBeat = 0;
        // Makes the first moment's result always replace it.
        worst.ratio = 1e9;
        for (int32_t m = 0; m < request.moments; ++m) {
            // Moments sit at the middles of equal slices of the full stretch. For example, beats 2
            // to 3 with two moments give 2.25 and 2.75.
            const double beat = time.from + (time.to - time.from) * (m + 0.5) / request.moments;
            const int64_t frame = firstFrameAtBeat(beat, settings.rate);
            RgbImage with, without;
            std::vector<uint8_t> rgba;
            setCaptionTexts(graph, times, true);
            // Renders WarmFrames frames before the target, jumping at the first, so the temporal
            // filter holds its usual history when the target is read.
            for (int64_t f = frame - WarmFrames; f <= frame; ++f) session.renderFrame(f, f == frame - WarmFrames);
            session.readPicture(rgba, with);
            // The same frame again without letters: the frame before it first, so every
            // node that changes with time runs again as it did.
            setCaptionTexts(graph, times, false);
            session.renderFrame(frame - 1, true);
            session.renderFrame(frame, false);
            session.readPicture(rgba, without);
            setCaptionTexts(graph, times, true);
            if (!request.save.empty()) {
                char name[64];
                // For example, caption 3 at moment 1 gives "/caption-03-1-with.png" and
                // "/caption-03-1-without.png" inside the save folder.
                std::snprintf(name, sizeof name, "/caption-%02d-%d-", c, m);
                if (!writeFile(request.save + name + "with.png", encodePng(with), error) ||
                    !writeFile(request.save + name + "without.png", encodePng(without), error)) {
                    std::fprintf(stderr, "%s: %s\n", program, error.c_str());
                    return CaptureFailed;
                }
            }
            const CaptionContrast contrast = measureCaptionContrast(with, without);
            // The moment with the lowest median ratio is kept whole, so its worstRatio comes from
            // that same moment and is not the lowest worstRatio over all moments.
            if (contrast.ratio < worst.ratio) {
                worst = contrast;
                worstBeat = beat;
            }
        }
        lowest = std::min(lowest, worst.ratio);
        std::string text = time.text;  // one row per caption: its lines joined by " / "
        // The search resumes at the inserted " / ", which holds no newline, so each line break is
        // replaced exactly once.
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at)) text.replace(at, 1, " / ");
        std::printf("%-3d %8.2f %8lld %8.4f %8.4f %6.2f %7.2f  %s\n", c, worstBeat,
                    static_cast<long long>(worst.letterPixels), worst.letterLuminance, worst.backgroundLuminance,
                    worst.ratio, worst.worstRatio, text.c_str());
        std::fflush(stdout);
    }
    std::printf("# lowest ratio %.2f\n", lowest);
    return CaptureDone;
}

}  // namespace vantrel::capture
