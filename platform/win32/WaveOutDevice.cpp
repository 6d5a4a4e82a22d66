/*
 * Drives winmm's waveOut for the sound thread. open describes 44.1 kHz stereo float and asks for
 * completion notices as messages to the calling thread. Each SoundBuffer carries its own WAVEHDR
 * in its header bytes, and nextNotice turns MM_WOM_* messages back into SoundNotices. device_ is
 * atomic so other threads can read it, and check marks the device lost when a call on a stored
 * device fails.
 */
#include "platform/win32/WaveOutDevice.h"

#include <mmreg.h>

#include <cstdio>

#include "base/SongTempo.h"

namespace vantrel {

static_assert(sizeof(WAVEHDR) <= sizeof(SoundBuffer::header), "a WAVEHDR fits in front of each buffer");

namespace {

// Valid only because of the size check above: the header bytes are reinterpreted in place.
WAVEHDR* headerOf(SoundBuffer& buffer) { return reinterpret_cast<WAVEHDR*>(buffer.header); }

}  // namespace

bool WaveOutDevice::open() {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
    format.nChannels = 2;
    format.nSamplesPerSec = FramesPerSecond;
    format.nBlockAlign = 8;  // two float32 channels
    // With 44,100 frames per second and 8-byte frames, this is 352,800 bytes per second.
    format.nAvgBytesPerSec = FramesPerSecond * format.nBlockAlign;
    format.wBitsPerSample = 32;
    format.cbSize = 0;
    // A thread gets its message queue with its first message call; make sure it exists
    // before the device posts MM_WOM_OPEN to it.
    MSG probe;
    PeekMessageA(&probe, nullptr, 0, 0, PM_NOREMOVE);
    HWAVEOUT device = nullptr;
    // With CALLBACK_THREAD, the callback argument is the thread id, cast to DWORD_PTR.
    MMRESULT result =
        waveOutOpen(&device, 0, &format, static_cast<DWORD_PTR>(GetCurrentThreadId()), 0, CALLBACK_THREAD);
    if (result != MMSYSERR_NOERROR) {
        std::snprintf(failure_, sizeof failure_, "waveOutOpen error %u", static_cast<unsigned>(result));
        return false;
    }
    lost_ = false;
    device_ = device;
    return true;
}

void WaveOutDevice::check(MMRESULT result) {
    // Failures while no device handle is stored are ignored, so they never set lost.
    if (result != MMSYSERR_NOERROR && device_.load() != nullptr) lost_ = true;
}

void WaveOutDevice::reset() { waveOutReset(device_.load()); }

void WaveOutDevice::prepare(SoundBuffer& buffer) {
    WAVEHDR* header = headerOf(buffer);
    header->lpData = reinterpret_cast<LPSTR>(buffer.data);
    // The length is always the whole buffer. waveOut needs a header prepared before it is written.
    header->dwBufferLength = SoundBuffer::Bytes;
    waveOutPrepareHeader(device_.load(), header, sizeof(WAVEHDR));
}

void WaveOutDevice::write(SoundBuffer& buffer) { check(waveOutWrite(device_.load(), headerOf(buffer), sizeof(WAVEHDR))); }

void WaveOutDevice::pause() { waveOutPause(device_.load()); }

void WaveOutDevice::restart() { waveOutRestart(device_.load()); }

void WaveOutDevice::close() { waveOutClose(device_.load()); }

uint32_t WaveOutDevice::playedFrames() {
    // A failed query leaves the zeroed record as it was: position 0.
    MMTIME time{};
    time.wType = TIME_SAMPLES;
    check(waveOutGetPosition(device_.load(), &time, sizeof(MMTIME)));
    // For waveOut, TIME_SAMPLES positions count stereo frames, not single-channel samples.
    return time.u.sample;
}

bool WaveOutDevice::waitForNotice(uint32_t timeoutMs) {
    // With no handles, the wait returns WAIT_OBJECT_0 only when a message reaches this thread's
    // queue; a timeout gives false.
    return MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs, QS_ALLINPUT) == WAIT_OBJECT_0;
}

bool WaveOutDevice::nextNotice(SoundNotice& notice) {
    MSG message;
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) return false;
    switch (message.message) {
        case MM_WOM_OPEN: notice = SoundNotice::Open; break;
        case MM_WOM_CLOSE: notice = SoundNotice::Close; break;
        case MM_WOM_DONE: notice = SoundNotice::Done; break;
        // Other messages for the thread are dispatched here so they are handled, and reported as
        // Other so the caller keeps draining.
        default:
            TranslateMessage(&message);
            DispatchMessageA(&message);
            notice = SoundNotice::Other;
            break;
    }
    return true;
}

}  // namespace vantrel
