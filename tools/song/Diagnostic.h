#pragma once
#include <string>
#include <utility>
#include <vector>

namespace vantrel::song {

// One finding about a song source or a patch bank. line is the source line (1-based),
// 0 when the finding has no line (a raw patch bank block).
struct Diagnostic {
    int line = 0;
    bool error = true;
    std::string message;
};

inline bool hasErrors(const std::vector<Diagnostic>& diagnostics) {
    for (const Diagnostic& d : diagnostics) {
        if (d.error) return true;
    }
    return false;
}

// Where a compile's findings go, in the order they are found.
class Diagnostics {
public:
    explicit Diagnostics(std::vector<Diagnostic>& list) : list_(list) {}
    void error(int line, std::string message) { list_.push_back({line, true, std::move(message)}); }
    void warning(int line, std::string message) { list_.push_back({line, false, std::move(message)}); }

private:
    std::vector<Diagnostic>& list_;
};

// "FILE:LINE: error: message" (no line part for line 0).
inline std::string formatDiagnostic(const std::string& file, const Diagnostic& d) {
    std::string s = file;
    if (d.line > 0) s += ":" + std::to_string(d.line);
    s += d.error ? ": error: " : ": warning: ";
    return s + d.message;
}

}  // namespace vantrel::song
