/*
 * Decides what each capture output is and stages it under a ".partial" name, so the final names
 * change only once everything is written. prepare checks the paths and creates the partial folder
 * or an empty partial file up front. The write methods fill those partial names, commit renames
 * them onto the final names, and abandon deletes whatever partial entries are still recorded.
 * prepare must come first, because the write methods use the names it records, and commit comes
 * last.
 */
#include "tools/capture/CaptureOutputs.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace vantrel::capture {
namespace fs = std::filesystem;
namespace {

// Lower-cases the extension, dot included, so "Clip.MP4" and "clip.mp4" are classified alike; a
// path with no extension gives an empty string.
std::string lowerExtension(const std::string& path) {
    std::string extension = fs::path(path).extension().string();
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// The folder a new entry `path` goes into must exist and be a folder.
bool parentIsFolder(const std::string& path, std::string& error) {
    fs::path parent = fs::path(path).parent_path();
    // A bare name such as "clip.mp4" has an empty parent, which stands for the current folder.
    if (parent.empty()) parent = ".";
    std::error_code ec;
    if (!fs::is_directory(parent, ec)) {
        error = "cannot write " + path + ": the folder " + parent.string() + " does not exist";
        return false;
    }
    return true;
}

bool removeIfThere(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
    return !ec;
}

}  // namespace

// A failed write or close removes the file, so no half-written file is left behind, and the error
// carries the C library's reason.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    // An empty vector only creates the file, which is how prepare tests that a place is writable.
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // errno is kept before fclose, which may change it, so a failed write reports the write's own
    // reason.
    const int savedErrno = errno;
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        error = "cannot write " + path + ": " + std::strerror(written ? errno : savedErrno);
        std::remove(path.c_str());
        return false;
    }
    return true;
}

CaptureOutputs::Kind CaptureOutputs::kindOf(const std::string& out, std::string& error) {
    if (out.empty()) return Kind::None;
    const std::string extension = lowerExtension(out);
    if (extension == ".mp4") return Kind::Video;
    // These extensions are refused rather than taken as folder names, so "--out shot.png" fails
    // instead of making a folder called shot.png.
    for (const char* refused : {".png", ".jpg", ".jpeg", ".gif", ".bmp", ".wav", ".mp3", ".mkv", ".mov", ".avi",
                                ".webm", ".m4v"}) {
        if (extension == refused) {
            error = "--out " + out + ": the output is FILE.mp4 or a folder for PNG frames " +
                    "(a single picture is --contact-sheet FILE.png --frames 1)";
            return Kind::None;
        }
    }
    return Kind::Folder;
}

bool CaptureOutputs::prepare(const std::string& outPath, const std::string& contactSheet, std::string& error) {
    std::error_code ec;
    // "frames/" names the folder "frames": its partial twin is "frames.partial".
    std::string out = outPath;
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    if (!out.empty()) {
        kind_ = kindOf(out, error);
        if (kind_ == Kind::None) return false;
        if (!parentIsFolder(out, error)) return false;
        out_ = out;
        partial_ = out + ".partial";
        if (kind_ == Kind::Folder) {
            // An existing empty folder is allowed and replaced at commit; a file or a non-empty
            // folder at that name is never overwritten.
            if (fs::exists(out, ec) && (!fs::is_directory(out, ec) || !fs::is_empty(out, ec))) {
                error = "--out " + out + " exists and is not an empty folder: name a new folder, or remove it first";
                kind_ = Kind::None;
                return false;
            }
            removeIfThere(partial_);  // left by an interrupted capture
            if (!fs::create_directory(partial_, ec)) {
                error = "cannot create the folder " + partial_ + ": " + ec.message();
                kind_ = Kind::None;
                return false;
            }
        } else {
            if (fs::is_directory(out, ec)) {
                error = "--out " + out + " is a folder; a video needs a file name";
                kind_ = Kind::None;
                return false;
            }
            // For "clip.mp4" the sound file is "clip.mp4.partial-sound.wav"; only writeVideoSound
            // creates it.
            sound_ = out + ".partial-sound.wav";
            // Writable? An empty partial file says so now rather than after the frames.
            if (!writeFile(partial_, {}, error)) {
                kind_ = Kind::None;
                return false;
            }
        }
    }
    if (!contactSheet.empty()) {
        if (lowerExtension(contactSheet) != ".png") {
            error = "--contact-sheet " + contactSheet + ": the contact sheet is a .png file";
            // abandon also removes the partial folder or file that the --out step already made, so
            // a rejected contact sheet leaves nothing behind.
            abandon();
            return false;
        }
        if (!parentIsFolder(contactSheet, error) || fs::is_directory(contactSheet, ec)) {
            if (error.empty()) error = "--contact-sheet " + contactSheet + " is a folder";
            abandon();
            return false;
        }
        sheet_ = contactSheet;
        sheetPartial_ = contactSheet + ".partial";
        if (!writeFile(sheetPartial_, {}, error)) {
            // Cleared so that abandon leaves this path alone; writeFile has already removed any
            // file it wrote.
            sheetPartial_.clear();
            abandon();
            return false;
        }
    }
    return true;
}

bool CaptureOutputs::writeInFolder(const std::string& name, const std::vector<uint8_t>& bytes, std::string& error) {
    return writeFile((fs::path(partial_) / name).string(), bytes, error);
}

bool CaptureOutputs::writeVideoSound(const std::vector<uint8_t>& wav, std::string& error) {
    return writeFile(sound_, wav, error);
}

bool CaptureOutputs::writeContactSheet(const std::vector<uint8_t>& png, std::string& error) {
    return writeFile(sheetPartial_, png, error);
}

bool CaptureOutputs::commit(std::string& error) {
    std::error_code ec;
    if (kind_ == Kind::Folder) {
        // An empty folder of that name was allowed; it gives way to the finished one.
        if (fs::exists(out_, ec)) fs::remove(out_, ec);
        fs::rename(partial_, out_, ec);
    } else if (kind_ == Kind::Video) {
        fs::rename(partial_, out_, ec);
        // The sound file only feeds the encoder, so it is deleted once the video has its final
        // name.
        if (!ec) removeIfThere(sound_);
    }
    // A failed first rename abandons everything, so no contact sheet is put in place without its
    // video or folder.
    if (ec) {
        error = "cannot rename " + partial_ + " to " + out_ + ": " + ec.message();
        abandon();
        return false;
    }
    if (!sheet_.empty()) {
        fs::rename(sheetPartial_, sheet_, ec);
        if (ec) {
            error = "cannot rename " + sheetPartial_ + " to " + sheet_ + ": " + ec.message();
            abandon();
            return false;
        }
    }
    // Set only after every rename has succeeded, so abandon, including the call the destructor
    // makes, then removes nothing.
    committed_ = true;
    return true;
}

void CaptureOutputs::abandon() {
    if (committed_) return;
    if (!partial_.empty()) removeIfThere(partial_);
    if (!sound_.empty()) removeIfThere(sound_);
    if (!sheetPartial_.empty()) removeIfThere(sheetPartial_);
    partial_.clear();
    sound_.clear();
    sheetPartial_.clear();
}

}  // namespace vantrel::capture
