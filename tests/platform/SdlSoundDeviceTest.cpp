#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "audio/AudioOutput.h"
#include "platform/sdl/SdlSoundDevice.h"
#include "tests/support/ScriptedPlatform.h"

namespace vantrel {
namespace {

// Chooses SDL's audio driver for the next open; SDL reads the choice when its audio
// starts, so each case starts it afresh.
class SdlAudioDriver {
public:
    SdlAudioDriver(const char* driver, const std::string& diskFile) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        setenv("SDL_AUDIODRIVER", driver, 1);
        setenv("SDL_DISKAUDIOFILE", diskFile.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "1", 1);
    }
    ~SdlAudioDriver() {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
    }
};

std::filesystem::path scratchFolder() {
    auto folder = std::filesystem::temp_directory_path() / ("vantrel-sdl-audio-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

TEST(SdlSoundDevice, OpensWhereSdlHasAnOutputAndSaysWhyWhereItHasNone) {
    struct Row {
        const char* driver;
        std::string diskFile;
        bool opens;
        const char* failureNames;  // part of the reason when it does not open
    };
    const std::filesystem::path folder = scratchFolder();
    const Row rows[] = {
        {"nonexistent", "", false, "SDL audio"},
        {"disk", "/nonexistent-folder/vantrel.raw", false, "disk audio"},
        {"disk", (folder / "played.raw").string(), true, ""},
        {"dummy", "", true, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.driver) + " " + row.diskFile);
        SdlAudioDriver driver(row.driver, row.diskFile);
        SdlSoundDevice device;
        ASSERT_EQ(device.open(), row.opens) << device.openFailure();
        if (!row.opens) {
            EXPECT_NE(std::string(device.openFailure()).find(row.failureNames), std::string::npos)
                << device.openFailure();
            EXPECT_FALSE(device.lost()) << "never opened, so never lost";
            continue;
        }
        // A written buffer is pulled by SDL's own audio thread and gives its Done notice.
        SoundBuffer buffer{};
        device.prepare(buffer);
        device.write(buffer);
        bool done = false;
        for (int wait = 0; wait < 200 && !done; ++wait) {
            SoundNotice notice;
            if (device.waitForNotice(10))
                while (device.nextNotice(notice)) done = done || notice == SoundNotice::Done;
        }
        EXPECT_TRUE(done) << "SDL pulled the buffer";
        EXPECT_EQ(device.playedFrames(), uint32_t(ChunkFrames));
        EXPECT_FALSE(device.lost());
        device.close();
    }
    std::filesystem::remove_all(folder);
}

// The production's audio output on an SDL driver that cannot open: one line on standard
// error, and the position runs on the steady clock from the start of playback.
class SdlHost final : public test::ScriptedPlatform {
public:
    SoundDevice& soundDevice() override { return sdl; }
    SdlSoundDevice sdl;
};

TEST(SdlSoundDevice, AnSdlDriverThatCannotOpenLeavesTheMusicOnTheSteadyClock) {
    SdlAudioDriver driver("nonexistent", "");
    SilentTickSource silence;
    SdlHost host;
    host.fakeMicroseconds = 7'000'000;
    AudioOutput audio(silence);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(audio.startMusic(host));
    ASSERT_TRUE(audio.waitUntilPrimed(5000));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("vantrel: no sound device (SDL audio: "), std::string::npos) << said;
    EXPECT_NE(said.find("playing silently"), std::string::npos) << said;
    audio.startPlayback();
    host.fakeMicroseconds = 9'000'000;  // two seconds later
    EXPECT_EQ(audio.playPosition(), 3528u + 88'200);
    EXPECT_TRUE(audio.stopMusic());
}

}  // namespace
}  // namespace vantrel
