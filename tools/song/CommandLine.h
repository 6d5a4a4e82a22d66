#pragma once
// What the commands of vantrel-song share: their options, files and findings.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "tools/song/Diagnostic.h"

namespace vantrel::song {

// Options of the form --name VALUE or --flag after the command word.
struct Options {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> named;

    const std::string* get(const char* name) const {
        for (const auto& [k, v] : named) {
            if (k == name) return &v;
        }
        return nullptr;
    }
};

// Reads the options after the command word: `valued` names take a value, `flags` none.
bool parseOptions(int argc, char** argv, const std::vector<std::string>& valued, const std::vector<std::string>& flags,
                  Options& out, std::string& problem);

// Prints the problem and the usage text (main.cpp, beside the command list); returns 2.
int usage(const char* problem);

// Reads or writes a whole file; a failure is printed.
bool readText(const std::string& path, std::string& text);
bool writeOutput(const std::string& path, const void* data, size_t size);

// Prints the findings; true when none is an error.
bool report(const std::string& file, const std::vector<Diagnostic>& diagnostics);

// The commands, by their word: each takes main's arguments and returns the exit code.
int compileCommand(int argc, char** argv);
int renderCommand(int argc, char** argv);
int dlsInfoCommand(int argc, char** argv);
int makeDlsCommand(int argc, char** argv);

}  // namespace vantrel::song
