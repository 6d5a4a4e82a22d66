/*
 * Loads a project source into a graph the way the production loads its embedded one. The text is
 * parsed and written out as streams, and the checked loader reads those streams, while the node
 * names are taken from the text separately. Each stage's failures become SourceErrors naming the
 * file and, where the parser's message allows, its line.
 */
#include "tools/director/ProjectLoad.h"

#include <cstdlib>
#include <sstream>

#include "graph/ProjectLoader.h"
#include "render/CaptionFont.h"
#include "tools/director/SourceWatch.h"
#include "tools/project/ProjectSource.h"
#include "tools/project/ProjectWriter.h"

namespace vantrel::director {
namespace {

// The caption font is shared by all graphs: a reload must not build it again.
void createCaptionFontOnce(DemoGraph& graph) {
    // A polygon base of 0 means the font has not been made yet; later loads reuse it.
    if (captionFont.polygonBase == 0) createCaptionFont(graph);
}

// "line N: message" as the source reader words its errors.
SourceError sourceError(const std::string& file, const std::string& text) {
    SourceError error{file, 0, text};
    if (text.rfind("line ", 0) == 0) {
        const size_t colon = text.find(": ");
        if (colon != std::string::npos) {
            error.line = std::atoi(text.c_str() + 5);
            error.message = text.substr(colon + 2);
        }
    }
    return error;
}

}  // namespace

std::vector<std::string> readNodeNames(const std::string& source) {
    std::vector<std::string> names;
    std::istringstream lines(source);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string keyword, name;
        // Only lines whose first word is node and that have a second word count; all other lines
        // are skipped.
        if (words >> keyword >> name && keyword == "node") names.push_back(name);
    }
    return names;
}

bool loadProjectFile(const std::string& file, const PictureSize& picture, PlayClock* clock, bool withoutGpu,
                     LoadedProject& project, std::vector<SourceError>& errors) {
    std::string source;
    if (!readSourceFile(file, source)) {
        errors.push_back({file, 0, "cannot read the project source"});
        return false;
    }
    ProjectDocument document;
    std::vector<std::string> messages;
    if (!parseProjectSource(source, document, messages)) {
        for (const std::string& m : messages) errors.push_back(sourceError(file, m));
        // The parser may fail without a message; a general one keeps the error list from staying
        // empty.
        if (messages.empty()) errors.push_back({file, 0, "the project source is not valid"});
        return false;
    }
    LoadedProject loaded;
    loaded.streams = writeProjectStreams(*document.graph);
    loaded.names = readNodeNames(source);
    loaded.graph = std::make_unique<DemoGraph>();
    loaded.graph->picture = picture;
    loaded.graph->playClock = clock;
    loaded.graph->withoutGpu = withoutGpu;
    std::string error;
    // Graphs without a GPU get no font callback.
    if (!loadProjectChecked(*loaded.graph, loaded.streams.view(), withoutGpu ? nullptr : createCaptionFontOnce,
                            error)) {
        errors.push_back({file, 0, "the built project does not load: " + error});
        return false;
    }
    // The result is built in a local and moved only on success, so project is untouched on any
    // failure.
    project = std::move(loaded);
    return true;
}

}  // namespace vantrel::director
