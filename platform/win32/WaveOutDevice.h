#pragma once
#include <windows.h>
#include <mmsystem.h>

#include <atomic>

#include "audio/SoundDevice.h"

namespace vantrel {

// The sound device on winmm's waveOut: device 0, 44.1 kHz stereo 32-bit float,
// completion notices posted as MM_WOM_* thread messages to the thread that opened it
// (CALLBACK_THREAD). Each SoundBuffer's header area holds its WAVEHDR.
class WaveOutDevice final : public SoundDevice {
public:
    bool open() override;
    void reset() override;
    void prepare(SoundBuffer& buffer) override;
    void write(SoundBuffer& buffer) override;
    void pause() override;
    void restart() override;
    void close() override;
    uint32_t playedFrames() override;
    bool waitForNotice(uint32_t timeoutMs) override;
    bool nextNotice(SoundNotice& notice) override;
    // A device that was unplugged fails its calls (MMSYSERR_NODRIVER and the like).
    bool lost() override { return lost_.load(); }
    const char* openFailure() override { return failure_; }

private:
    void check(MMRESULT result);

    std::atomic<bool> lost_{false};
    char failure_[64] = {};
    // Written by the audio thread when it opens the device; read by the main thread.
    std::atomic<HWAVEOUT> device_{nullptr};
};

}  // namespace vantrel
