/*
 * Holds the option parsing and the file and diagnostic helpers shared by the vantrel-song
 * commands. Each helper prints its own failure, so a command only has to return an exit code.
 */
#include "tools/song/CommandLine.h"

#include <cstdio>

#include "tools/song/ToolFiles.h"

namespace vantrel::song {

// Words start at argv[2]. Anything not starting with "--" is positional, even "-x". A name listed
// in both `flags` and `valued` is taken as a flag.
bool parseOptions(int argc, char** argv, const std::vector<std::string>& valued, const std::vector<std::string>& flags,
                  Options& out, std::string& problem) {
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--", 0) != 0) {
            out.positional.push_back(a);
            continue;
        }
        const std::string name = a.substr(2);
        bool isFlag = false, isValued = false;
        for (const std::string& f : flags) isFlag = isFlag || f == name;
        for (const std::string& v : valued) isValued = isValued || v == name;
        // The repeat check runs before classification, but only accepted names are ever stored, so
        // a repeated unknown option is reported as unknown.
        if (out.get(name.c_str())) {
            problem = "option " + a + " given twice";
            return false;
        }
        if (isFlag) {
            out.named.emplace_back(name, "");
        } else if (isValued) {
            if (i + 1 >= argc) {
                problem = "option " + a + " needs a value";
                return false;
            }
            out.named.emplace_back(name, argv[++i]);
        } else {
            problem = "unknown option " + a;
            return false;
        }
    }
    return true;
}

bool readText(const std::string& path, std::string& text) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!readWholeFile(path, bytes, error)) {
        std::fprintf(stderr, "vantrel-song: %s\n", error.c_str());
        return false;
    }
    text.assign(bytes.begin(), bytes.end());
    return true;
}

// Warnings are printed as well, but only errors make the result false.
bool report(const std::string& file, const std::vector<Diagnostic>& diagnostics) {
    for (const Diagnostic& d : diagnostics) std::fprintf(stderr, "%s\n", formatDiagnostic(file, d).c_str());
    return !hasErrors(diagnostics);
}

bool writeOutput(const std::string& path, const void* data, size_t size) {
    std::string error;
    if (!writeFileAtomically(path, data, size, error)) {
        std::fprintf(stderr, "vantrel-song: %s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace vantrel::song
