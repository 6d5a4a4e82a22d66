#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::capture {

// Where a capture writes, under names that say the files are not finished until the
// very end: a folder of frames is filled as "<folder>.partial" and a video is encoded to
// "<file>.partial" (its sound waits beside it); commit renames them into place, abandon
// removes everything made so far. Existing outputs are replaced only by a finished one.
class CaptureOutputs {
public:
    enum class Kind { None, Folder, Video };

    ~CaptureOutputs() { abandon(); }

    // What `out` names: a .mp4 file is a video; a path with a picture, sound or other
    // video extension is refused; anything else is a folder.
    static Kind kindOf(const std::string& out, std::string& error);

    // Checks the outputs and makes the partial folder or files, so that an unwritable
    // place fails before any frame is rendered. `out` or `contactSheet` may be empty.
    bool prepare(const std::string& out, const std::string& contactSheet, std::string& error);

    Kind kind() const { return kind_; }
    // For a folder: writes one file into the partial folder.
    bool writeInFolder(const std::string& name, const std::vector<uint8_t>& bytes, std::string& error);
    // For a video: the partial video file and the sound file ffmpeg reads.
    const std::string& videoPartial() const { return partial_; }
    const std::string& videoSound() const { return sound_; }
    bool writeVideoSound(const std::vector<uint8_t>& wav, std::string& error);
    // The contact sheet's bytes, renamed into place by commit.
    bool writeContactSheet(const std::vector<uint8_t>& png, std::string& error);

    // Renames the finished outputs into place. False (with everything partial removed)
    // when a rename fails.
    bool commit(std::string& error);
    // Removes every partial output; the final names are left as they were.
    void abandon();

private:
    Kind kind_ = Kind::None;
    std::string out_, partial_, sound_;
    std::string sheet_, sheetPartial_;
    bool committed_ = false;
};

// Writes `bytes` to `path`, reporting a short write or a failed close.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

}  // namespace vantrel::capture
