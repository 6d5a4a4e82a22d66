#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::director {

// What a poll sees of one file: whether it exists, its size, modification time and a
// hash of its bytes. Editors save by writing a new file and renaming it over the old
// one, so files are looked up by path on every poll, never kept open.
struct SourceStamp {
    bool exists = false;
    int64_t size = 0;
    int64_t modifiedNs = 0;
    uint64_t hash = 0;

    bool operator==(const SourceStamp&) const = default;
};

SourceStamp stampSource(const std::string& path);
// The bytes of `path`; false when it cannot be read.
bool readSourceFile(const std::string& path, std::string& bytes);

// Polls a set of paths and reports each change once it has settled: a path is reported
// when its stamp differs from the one last reported and was the same on the poll before,
// so a burst of writes (truncate, write, rename, touch) becomes one reload.
class SourceWatch {
public:
    // Starts watching `path` from its present state (no report for what is there now).
    void add(const std::string& path);
    const std::vector<std::string>& paths() const { return paths_; }
    // One poll; the settled changes since the last report, in the order added.
    std::vector<std::string> poll();

private:
    std::vector<std::string> paths_;
    std::vector<SourceStamp> reported_;
    std::vector<SourceStamp> seen_;  // the previous poll's stamps
};

}  // namespace vantrel::director
