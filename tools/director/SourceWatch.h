#pragma once
#include <chrono>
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

// Watches a set of paths and reports each change once it has settled, so a burst of
// writes (truncate, write, rename, touch) becomes one reload.
// With folder notifications (Linux inotify on each path's folder, which sees a file
// renamed over the old one) a poll costs next to nothing and may run every frame: a path
// is looked at once no event has touched it for `Settle`, and reported when its stamp
// differs from the one last reported. Every `Recheck` all paths are looked at anyway,
// for changes no event tells of (a symbolic link's target, some network file systems).
// Without notifications (none to be had, or a watched folder went away) each poll stamps
// every path, and a path is reported when its stamp differs from the one last reported
// and was the same on the poll before; such polls belong a few times a second.
class SourceWatch {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds Settle{30};
    static constexpr std::chrono::milliseconds Recheck{1000};

    explicit SourceWatch(bool useNotifications = true);
    ~SourceWatch();
    SourceWatch(const SourceWatch&) = delete;
    SourceWatch& operator=(const SourceWatch&) = delete;

    // Starts watching `path` from its present state (no report for what is there now).
    void add(const std::string& path);
    const std::vector<std::string>& paths() const { return paths_; }
    // True while saves are noticed as they happen (poll every frame); false: poll a few
    // times a second.
    bool notified() const { return notifications_ >= 0; }
    // One poll; the settled changes since the last report, in the order added.
    std::vector<std::string> poll() { return poll(Clock::now()); }
    std::vector<std::string> poll(Clock::time_point now);

private:
    struct Watched {
        int32_t folderWatch = -1;  // the notification handle of the path's folder
        std::string name;          // the file's name within that folder
        bool touched = false;      // an event came since the path was last looked at
        Clock::time_point lastEvent;
    };

    void readEvents(Clock::time_point now);
    void stopNotifications();

    std::vector<std::string> paths_;
    std::vector<Watched> watched_;
    std::vector<SourceStamp> reported_;
    std::vector<SourceStamp> seen_;  // the previous poll's stamps (without notifications)
    int notifications_ = -1;         // the inotify descriptor, -1 for none
    Clock::time_point lastRecheck_;
};

}  // namespace vantrel::director
