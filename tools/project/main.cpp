// vantrel-project: between a project's source, its four stream files and what its graph
// computes.
//   vantrel-project build SOURCE DIR      source -> floats.bin, shorts.bin, words.bin, bytes.bin
//   vantrel-project decompile DIR SOURCE  stream files -> source
//   vantrel-project dump DIR              the loaded graph, readable
//   vantrel-project eval DIR BEAT...      non-GPU node outputs at each beat
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "graph/ProjectLoader.h"
#include "tools/project/ProjectEvaluation.h"
#include "tools/project/ProjectFiles.h"
#include "tools/project/ProjectSource.h"
#include "tools/project/ProjectWriter.h"

namespace {

using namespace vantrel;

// Exit code 2 marks a malformed command line. `fail` uses 1 for errors while running.
int usage() {
    std::fprintf(stderr,
                 "usage: vantrel-project build SOURCE DIR\n"
                 "       vantrel-project decompile DIR SOURCE\n"
                 "       vantrel-project dump DIR\n"
                 "       vantrel-project eval DIR BEAT [BEAT...]\n");
    return 2;
}

// Every error message goes to stderr with the tool name in front, and the exit code is 1.
int fail(const std::string& message) {
    std::fprintf(stderr, "vantrel-project: %s\n", message.c_str());
    return 1;
}

// Loads stream files with every read checked; the graph's caption texts point into
// `streams`.
bool loadFolder(const std::string& folder, StreamSet& streams, DemoGraph& graph, std::string& error) {
    if (!readStreamFiles(folder, streams, error)) return false;
    // Errors from `readStreamFiles` pass through unchanged. Load errors get the folder in front.
    if (!loadProjectChecked(graph, streams.view(), nullptr, error)) {
        error = folder + ": " + error;
        return false;
    }
    return true;
}

// Reads the whole source file as text. On parse errors it prints them all and writes no stream
// files.
int build(const std::string& sourcePath, const std::string& folder) {
    std::ifstream file(sourcePath, std::ios::binary);
    if (!file) return fail("cannot read " + sourcePath);
    std::ostringstream text;
    text << file.rdbuf();
    ProjectDocument project;
    std::vector<std::string> errors;
    if (!parseProjectSource(text.str(), project, errors)) {
        // "line N: message" -> "SOURCE:N: message", in line order.
        std::stable_sort(errors.begin(), errors.end(), [](const std::string& a, const std::string& b) {
            return std::atoi(a.c_str() + 5) < std::atoi(b.c_str() + 5);
        });
        // Dropping "line " yields "SOURCE:12: x".
        for (const std::string& e : errors) std::fprintf(stderr, "%s:%s\n", sourcePath.c_str(), e.c_str() + 5);
        return 1;
    }
    std::string error;
    if (!writeStreamFiles(folder, writeProjectStreams(*project.graph), error)) return fail(error);
    return 0;
}

int decompile(const std::string& folder, const std::string& sourcePath) {
    StreamSet streams;
    DemoGraph graph;
    std::string error;
    if (!loadFolder(folder, streams, graph, error)) return fail(error);
    // The output file is truncated before writing. Testing the stream after the write reports both
    // an open failure and a write failure.
    std::ofstream file(sourcePath, std::ios::binary | std::ios::trunc);
    file << printProjectSource(graph);
    if (!file) return fail("cannot write " + sourcePath);
    return 0;
}

int dump(const std::string& folder) {
    StreamSet streams;
    DemoGraph graph;
    std::string error;
    if (!loadFolder(folder, streams, graph, error)) return fail(error);
    std::printf("# %s: %zu floats, %zu shorts, %zu words, %zu bytes\n", folder.c_str(), streams.floats.size(),
                streams.shorts.size(), streams.words.size(), streams.bytes.size());
    std::printf("# end time %.9g beats, output node %d\n", static_cast<double>(graph.EndTime), graph.OutputNodeIndex);
    // Node names carry their index: "camera96" is node 96.
    std::fputs(printProjectSource(graph).c_str(), stdout);
    return 0;
}

// Beats are evaluated in argument order. A bad beat stops the loop with exit 1, but output for the
// earlier beats has already been printed.
int eval(const std::string& folder, int count, char** beats) {
    StreamSet streams;
    DemoGraph graph;
    std::string error;
    if (!loadFolder(folder, streams, graph, error)) return fail(error);
    if (!checkEvaluable(graph, error)) return fail(folder + ": " + error);
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        const double beat = std::strtod(beats[i], &end);
        // Rejects empty text, trailing characters and values outside [0, 189000). The negated
        // range test also rejects NaN.
        if (end == beats[i] || *end != '\0' || !(beat >= 0.0 && beat < 189000.0)) {
            return fail(std::string("'") + beats[i] + "' is not a beat from 0 to 189000");
        }
        std::fputs(evaluateAtBeat(graph, beat).c_str(), stdout);
    }
    return 0;
}

}  // namespace

// Each command needs an exact argument count, except eval, which takes one or more beats. Anything
// else prints usage.
int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    if (command == "build" && argc == 4) return build(argv[2], argv[3]);
    if (command == "decompile" && argc == 4) return decompile(argv[2], argv[3]);
    if (command == "dump" && argc == 3) return dump(argv[2]);
    if (command == "eval" && argc >= 4) return eval(argv[2], argc - 3, argv + 3);
    return usage();
}
