/*
 * Runs ffmpeg as a child process fed through a pipe. start spawns it with the read end as its
 * standard input, and addFrame writes raw frame bytes to the write end. finish closes the pipe so
 * ffmpeg sees end of input, then reaps it. abort, also run by the destructor, terminates and reaps
 * whatever is still running.
 */
#include "tools/capture/VideoEncoder.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

// The current environment, passed unchanged to the spawned ffmpeg.
extern char** environ;

namespace vantrel::capture {
namespace {

// ffmpeg reads "name:" prefixes as protocols and leading dashes as options: a path from
// the command line goes to it as an explicit file URL.
std::string fileUrl(const std::string& path) { return "file:" + path; }

std::string describeStatus(int status) {
    if (WIFEXITED(status)) return "ffmpeg ended with exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "ffmpeg was ended by signal " + std::to_string(WTERMSIG(status));
    return "ffmpeg ended abnormally";
}

}  // namespace

VideoEncoder::~VideoEncoder() { abort(); }

std::string VideoEncoder::findFfmpeg() {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return "";
    std::string folders = path;
    size_t begin = 0;
    // Using <= visits the empty entry after a trailing colon; empty entries mean the current
    // folder, so "/bin:" also tries ./ffmpeg.
    while (begin <= folders.size()) {
        size_t end = folders.find(':', begin);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = end > begin ? folders.substr(begin, end - begin) : ".";
        const std::string candidate = folder + "/ffmpeg";
        struct stat info {};
        // A candidate must be a regular, executable file; a directory named ffmpeg is passed over.
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        begin = end + 1;
    }
    return "";
}

bool VideoEncoder::start(const std::string& ffmpeg, const std::string& outputFile, const std::string& audioFile,
                         int32_t width, int32_t height, const FrameRate& rate, std::string& error) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string fps = std::to_string(rate.numerator) + "/" + std::to_string(rate.denominator);
    const std::string audio = fileUrl(audioFile), output = fileUrl(outputFile);
    std::vector<std::string> arguments = {
        ffmpeg, "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
        // Video: raw RGBA frames on standard input at the capture's exact rate.
        "-f", "rawvideo", "-pix_fmt", "rgba", "-video_size", size, "-framerate", fps, "-i", "pipe:0",
        // Sound: the song as rendered, 44.1 kHz stereo.
        "-i", audio, "-map", "0:v:0", "-map", "1:a:0",
        "-c:v", "libx264", "-preset", "medium", "-crf", "18", "-pix_fmt", "yuv420p", "-r", fps,
        "-c:a", "aac", "-b:a", "256k", "-ar", "44100",
        "-movflags", "+faststart", "-f", "mp4", output};
    std::vector<char*> argv;
    // The pointers point into `arguments`, which must stay alive until posix_spawn has run.
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0) {
        error = std::string("cannot make a pipe to ffmpeg: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child gets the read end as standard input and closes both original descriptors, so once
    // the parent closes its write end ffmpeg reads end of file.
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    pid_t pid = -1;
    const int result = posix_spawn(&pid, ffmpeg.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent keeps only the write end; holding the read end too would make writes block
    // instead of failing with EPIPE when ffmpeg dies.
    close(fds[0]);
    if (result != 0) {
        close(fds[1]);
        error = "cannot start " + ffmpeg + ": " + std::strerror(result);
        return false;
    }
    // A write to an ffmpeg that has gone must fail with EPIPE, not end this process.
    std::signal(SIGPIPE, SIG_IGN);
    process_ = pid;
    pipe_ = fds[1];
    return true;
}

bool VideoEncoder::addFrame(const std::vector<uint8_t>& rgba, std::string& error) {
    const uint8_t* data = rgba.data();
    size_t left = rgba.size();
    while (left > 0) {
        // write may take only part of the frame, so the loop continues from where it stopped and
        // retries on EINTR.
        const ssize_t written = write(pipe_, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            error = errno == EPIPE ? "ffmpeg stopped taking frames (see its message above)"
                                   : std::string("cannot write to ffmpeg: ") + std::strerror(errno);
            return false;
        }
        data += written;
        left -= size_t(written);
    }
    return true;
}

bool VideoEncoder::finish(std::string& error) {
    close(pipe_);
    pipe_ = -1;
    int status = 0;
    pid_t waited;
    // Retried on EINTR so a signal during the wait does not lose the child's status.
    do {
        waited = waitpid(process_, &status, 0);
    } while (waited < 0 && errno == EINTR);
    process_ = -1;
    if (waited < 0) {
        error = std::string("cannot wait for ffmpeg: ") + std::strerror(errno);
        return false;
    }
    // Only a normal exit with code 0 counts as a finished file.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = describeStatus(status);
        return false;
    }
    return true;
}

void VideoEncoder::abort() {
    // Both fields are reset to -1, so after finish or an earlier abort this does nothing.
    if (pipe_ >= 0) close(pipe_);
    pipe_ = -1;
    if (process_ > 0) {
        // SIGTERM, then a blocking wait, so no zombie process is left behind.
        kill(process_, SIGTERM);
        int status = 0;
        while (waitpid(process_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    process_ = -1;
}

}  // namespace vantrel::capture
