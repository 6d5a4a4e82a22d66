#pragma once
#include <string>

namespace vantrel::director {

// Why the last save of a source was refused: the file, its 1-based line (0 when the
// message has none) and the message. The last good version keeps running meanwhile.
struct SourceError {
    std::string file;
    int line = 0;
    std::string message;

    // "file:line: message" (no line part for line 0).
    std::string text() const {
        return line > 0 ? file + ":" + std::to_string(line) + ": " + message : file + ": " + message;
    }
};

}  // namespace vantrel::director
