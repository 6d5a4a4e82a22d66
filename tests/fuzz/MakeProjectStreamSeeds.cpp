// Writes the project-streams fuzzer's seed corpus: each project source given is built and
// its four streams packed as the fuzzer splits them (three u16 element counts, then
// floats, shorts, words and bytes). Run when the seed sources change; the corpus in
// corpus/project-streams is committed.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/project/ProjectSource.h"
#include "tools/project/ProjectWriter.h"

int main(int argc, char** argv) {
    using namespace vantrel;
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_project_stream_seeds OUTPUT_DIR SOURCE...\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        ProjectDocument project;
        std::vector<std::string> errors;
        if (!file || !parseProjectSource(text.str(), project, errors)) {
            std::fprintf(stderr, "%s: %s\n", argv[i], errors.empty() ? "cannot read" : errors[0].c_str());
            return 1;
        }
        const StreamSet s = writeProjectStreams(*project.graph);
        if (s.floats.size() > 0xffff || s.shorts.size() > 0xffff || s.words.size() > 0xffff) {
            std::fprintf(stderr, "%s: a stream holds more than 65535 elements\n", argv[i]);
            return 1;
        }
        std::string out;
        for (size_t count : {s.floats.size(), s.shorts.size(), s.words.size()}) {
            out += static_cast<char>(count & 0xff);
            out += static_cast<char>(count >> 8);
        }
        out.append(reinterpret_cast<const char*>(s.floats.data()), s.floats.size() * 4);
        out.append(reinterpret_cast<const char*>(s.shorts.data()), s.shorts.size() * 2);
        out.append(reinterpret_cast<const char*>(s.words.data()), s.words.size() * 4);
        out.append(reinterpret_cast<const char*>(s.bytes.data()), s.bytes.size());
        const std::filesystem::path path =
            std::filesystem::path(argv[1]) / std::filesystem::path(argv[i]).filename().replace_extension(".bin");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << out;
    }
    return 0;
}
