/*
 * Watches source files and reports each settled change once. stampSource() identifies a file's
 * state by existence, size, modification time and a hash of its bytes. SourceWatch keeps four
 * vectors indexed alike: paths, inotify entries, the stamps last reported and the stamps from the
 * previous poll. With inotify, readEvents() marks touched paths and poll() stamps them once quiet,
 * plus every path on a periodic recheck. If inotify cannot be started or a folder watch fails,
 * stopNotifications() switches every path to full polling. Two equal stamps in a row must then
 * precede a report.
 */
#include "tools/director/SourceWatch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace vantrel::director {
namespace {

// Every way a file in the folder can come to hold other bytes, or go.
constexpr uint32_t FolderEvents =
    IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

}  // namespace

bool readSourceFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // The whole file is read as bytes; bad() separates a read failure from reaching the end.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

SourceStamp stampSource(const std::string& path) {
    SourceStamp stamp;
    struct stat info {};
    // On a failed stat or read the stamp stays default, so a missing file is reported once when it
    // vanishes and again only when it returns.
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

SourceWatch::SourceWatch(bool useNotifications) {
    // Without notifications, or if inotify_init1 fails, the descriptor stays negative and poll()
    // uses full polling. Non-blocking lets readEvents() drain until empty.
    if (useNotifications) notifications_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    lastRecheck_ = Clock::now();
}

SourceWatch::~SourceWatch() { stopNotifications(); }

void SourceWatch::stopNotifications() {
    if (notifications_ >= 0) ::close(notifications_);
    notifications_ = -1;
    // Polling goes on from what was last reported: a change not yet reported shows as
    // one on the second poll.
    seen_ = reported_;
}

void SourceWatch::add(const std::string& path) {
    for (const std::string& known : paths_) {
        // Duplicates are caught by exact string only; another spelling of the same file is added
        // again.
        if (known == path) return;
    }
    const SourceStamp now = stampSource(path);
    Watched entry;
    const size_t slash = path.rfind('/');
    // The folder is taken from the path: "a.glsl" gives ".", "/a" gives "/" and "dir/a" gives
    // "dir".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    entry.name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (notifications_ >= 0) {
        // The same folder under another spelling gives back the same handle.
        entry.folderWatch = ::inotify_add_watch(notifications_, folder.c_str(), FolderEvents);
        // One failed folder watch moves all paths, not just this one, to polling.
        if (entry.folderWatch < 0) stopNotifications();
    }
    paths_.push_back(path);
    watched_.push_back(entry);
    // Both stamps start at the present state, so nothing is reported until the file changes.
    reported_.push_back(now);
    seen_.push_back(now);
}

void SourceWatch::readEvents(Clock::time_point now) {
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t length = ::read(notifications_, buffer, sizeof buffer);
        if (length <= 0) return;  // nothing more for now (EAGAIN)
        // Each record is an inotify_event header followed by `len` bytes of name; `at` steps over
        // both.
        for (ssize_t at = 0; at < length;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof event;
            at += static_cast<ssize_t>(sizeof event + event.len);
            if (event.mask & IN_IGNORED) {
                // A watched folder was removed or unmounted: its files can only be polled.
                stopNotifications();
                return;
            }
            for (Watched& w : watched_) {
                // A queue overflow means events were lost, so every path is marked touched.
                const bool lost = (event.mask & IN_Q_OVERFLOW) != 0;
                // `len > 0` skips events about the folder itself, which carry no name.
                if (lost || (w.folderWatch == event.wd && event.len > 0 && w.name == name)) {
                    w.touched = true;
                    w.lastEvent = now;
                }
            }
        }
    }
}

std::vector<std::string> SourceWatch::poll(Clock::time_point now) {
    std::vector<std::string> changed;
    // readEvents() may turn notifications off, and then this same poll takes the polling branch.
    if (notifications_ >= 0) readEvents(now);
    if (notifications_ < 0) {
        for (size_t i = 0; i < paths_.size(); ++i) {
            const SourceStamp stamp = stampSource(paths_[i]);
            // A save seen on poll 2 is reported on poll 3 only if the stamp is unchanged there; a
            // file still being written waits.
            const bool settled = stamp == seen_[i];
            seen_[i] = stamp;
            if (settled && !(stamp == reported_[i])) {
                reported_[i] = stamp;
                changed.push_back(paths_[i]);
            }
        }
        return changed;
    }
    const bool recheck = now - lastRecheck_ >= Recheck;
    if (recheck) lastRecheck_ = now;
    for (size_t i = 0; i < paths_.size(); ++i) {
        Watched& w = watched_[i];
        const bool quiet = w.touched && now - w.lastEvent >= Settle;
        // A path is stamped once it has been touched and quiet for Settle, or on a recheck when
        // untouched. A path touched within Settle waits even on a recheck.
        if (!quiet && !(recheck && !w.touched)) continue;
        w.touched = false;
        const SourceStamp stamp = stampSource(paths_[i]);
        // Events that leave the stamp unchanged produce no report.
        if (!(stamp == reported_[i])) {
            reported_[i] = stamp;
            changed.push_back(paths_[i]);
        }
    }
    return changed;
}

}  // namespace vantrel::director
