#include "tools/director/SourceWatch.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

namespace vantrel::director {

bool readSourceFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

SourceStamp stampSource(const std::string& path) {
    SourceStamp stamp;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return stamp;
    std::string bytes;
    if (!readSourceFile(path, bytes)) return stamp;
    stamp.exists = true;
    stamp.size = static_cast<int64_t>(info.st_size);
    stamp.modifiedNs = static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    // FNV-1a: a save that keeps size and time (a fast editor, a coarse clock) still shows.
    uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    stamp.hash = hash;
    return stamp;
}

void SourceWatch::add(const std::string& path) {
    for (const std::string& known : paths_) {
        if (known == path) return;
    }
    paths_.push_back(path);
    const SourceStamp now = stampSource(path);
    reported_.push_back(now);
    seen_.push_back(now);
}

std::vector<std::string> SourceWatch::poll() {
    std::vector<std::string> changed;
    for (size_t i = 0; i < paths_.size(); ++i) {
        const SourceStamp now = stampSource(paths_[i]);
        const bool settled = now == seen_[i];
        seen_[i] = now;
        if (settled && !(now == reported_[i])) {
            reported_[i] = now;
            changed.push_back(paths_[i]);
        }
    }
    return changed;
}

}  // namespace vantrel::director
